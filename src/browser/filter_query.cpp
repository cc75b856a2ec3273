// Values are bound, never pasted: the account key and histories may hold apostrophes.
#include "browser/filter_query.h"

#include "browser/statement_columns.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"
#include "store/table_indexes.h"

#include <QRegularExpression>

namespace browser {

namespace {

QString quotedName(QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The code a choice narrows the list to; empty for All and the two mark choices.
QStringView situationCode(Situation situation) {
    switch (situation) {
    case Situation::Credit:
        return store::situation::kCredit;
    case Situation::Debit:
        return store::situation::kDebit;
    case Situation::Blocked:
        return store::situation::kBlocked;
    case Situation::All:
    case Situation::Located:
    case Situation::NotLocated:
        break;
    }
    return {};
}

// The parts narrow the list only where the plan reads them: in another order the statement stays
// as it was.
bool bindsParts(const StatementFilter& filter, const ListPlan& plan) {
    return filter.order.isDefault() && plan.parts.has_value();
}

}  // namespace

QStringList initialStatementListSql() { return {QStringLiteral("SELECT * FROM EXTRATOS ORDER BY DATA")}; }

ListPlan statementListPlan(const store::TableIndexes& indexes, const QString& accountKey) {
    if (!indexes.accountDateHistoryIndex.isEmpty())
        if (std::optional<store::AccountKeyParts> parts = store::accountKeyParts(accountKey))
            return {QStringLiteral("PLAN (EXTRATOS ORDER %1)").arg(quotedName(indexes.accountDateHistoryIndex)),
                    std::move(parts)};
    // The account-key index's bitmap of every entry of the account comes before the first row;
    // without it the engine walks the whole period of every account.
    if (indexes.dateHistoryIndex.isEmpty() || indexes.accountKeyIndex.isEmpty()) return {};
    return {QStringLiteral("PLAN (EXTRATOS ORDER %1 INDEX (%2))")
                .arg(quotedName(indexes.dateHistoryIndex), quotedName(indexes.accountKeyIndex)),
            std::nullopt};
}

QStringList statementConditionSql(const StatementFilter& filter) {
    QStringList sql{QStringLiteral("WHERE ") + store::accountCondition(),
                    QStringLiteral("AND ") + store::periodCondition()};
    if (!filter.history.isEmpty()) sql << QStringLiteral("AND (HISTORICO = :XHISTORICO)");
    if (!situationCode(filter.situation).isEmpty()) sql << QStringLiteral("AND (SITUACAO = :XSITUACAO)");
    if (filter.situation == Situation::Located)
        sql << QStringLiteral("AND (LOCALIZADO = '%1')").arg(store::located::kYes);
    // Whatever is not "SIM", an entry without a mark included.
    if (filter.situation == Situation::NotLocated)
        sql << QStringLiteral("AND (LOCALIZADO IS DISTINCT FROM '%1')").arg(store::located::kYes);
    if (!filter.amount.isEmpty()) sql << QStringLiteral("AND (VALOR = :XVALOR)");
    return sql;
}

QStringList statementFilterSql(const StatementFilter& filter, const ListPlan& plan) {
    // DB_KEY tells the details update which of two equal entries is meant; it is neither shown nor printed.
    QStringList sql = QStringList{QStringLiteral("SELECT EXTRATOS.*, RDB$DB_KEY AS DB_KEY FROM EXTRATOS")} +
                      statementConditionSql(filter);
    if (filter.order.isDefault()) {
        // The key's condition stays: it alone decides which entries are listed.
        if (bindsParts(filter, plan)) sql << QStringLiteral("AND (AG = :XAG) AND (CONTA = :XNUMERO)");
        if (!plan.plan.isEmpty()) sql << plan.plan;
        sql << QStringLiteral("ORDER BY DATA, HISTORICO");
    } else {
        // Names from the grid's own table of columns, never from input.
        const QString column = QString::fromLatin1(statementColumns()[filter.order.column].column);
        sql << QStringLiteral("ORDER BY %1%2, DATA, HISTORICO")
                   .arg(column, filter.order.descending ? QStringLiteral(" DESC") : QString());
    }
    return sql;
}

store::SqlBindings statementBindings(const StatementFilter& filter, const ListPlan& plan) {
    store::SqlBindings bindings{{QStringLiteral("XCONTA"), filter.accountKey}};
    if (!filter.history.isEmpty()) bindings.append({QStringLiteral("XHISTORICO"), filter.history});
    if (const QStringView code = situationCode(filter.situation); !code.isEmpty())
        bindings.append({QStringLiteral("XSITUACAO"), code.toString()});
    if (!filter.amount.isEmpty()) bindings.append({QStringLiteral("XVALOR"), parseFilterAmount(filter.amount)});
    bindings.append({QStringLiteral("XDATA1"), filter.from});
    bindings.append({QStringLiteral("XDATA2"), filter.to});
    if (bindsParts(filter, plan)) {
        bindings.append({QStringLiteral("XAG"), plan.parts->ag});
        bindings.append({QStringLiteral("XNUMERO"), plan.parts->conta});
    }
    return bindings;
}

double parseFilterAmount(const QString& amount) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    // A number too large for a double is no amount either.
    bool ok = false;
    const double value = number.match(amount).hasMatch() ? amount.toDouble(&ok) : 0.0;
    if (ok) return value;
    throw platform::ConversionError(
        QStringLiteral("Valor inválido \"%1\": informe o valor no formato 1.234,56.").arg(amount));
}

void openStatementList(fb::Query& query, const StatementFilter& filter, const ListPlan& plan) {
    query.transaction().restart();
    query.close();
    // Converted before the statement changes, so a bad amount leaves the list closed.
    const store::SqlBindings bindings = statementBindings(filter, plan);
    // The list stays open: the grid reads it as it scrolls.
    store::openStatement(query, statementFilterSql(filter, plan), bindings);
    query.first();
}

}  // namespace browser
