// Values are bound, never pasted: the account key and histories may hold apostrophes.
#include "browser/filter_query.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"

#include <QRegularExpression>

namespace browser {

namespace {

QString quotedName(QString name) { return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace

QString statementListPlan(const QString& dateHistoryIndex, const QString& accountKeyIndex) {
    // Without the account-key index the engine walks the whole period of every account.
    if (dateHistoryIndex.isEmpty() || accountKeyIndex.isEmpty()) return {};
    return QStringLiteral("PLAN (EXTRATOS ORDER %1 INDEX (%2))").arg(quotedName(dateHistoryIndex), quotedName(accountKeyIndex));
}

QStringList statementFilterSql(const StatementFilter& filter, const QString& plan) {
    // DB_KEY tells the details update which of two equal entries is meant; it is neither shown nor printed.
    QStringList sql{QStringLiteral("SELECT EXTRATOS.*, RDB$DB_KEY AS DB_KEY FROM EXTRATOS"),
                    QStringLiteral("WHERE (AG ||' - '|| CONTA = :XCONTA)"),
                    QStringLiteral("AND (DATA BETWEEN :XDATA1 AND :XDATA2)")};
    if (!filter.history.isEmpty()) sql << QStringLiteral("AND (HISTORICO = :XHISTORICO)");
    switch (filter.situation) {
    case Situation::Credit:
    case Situation::Debit:
    case Situation::Blocked:
        sql << QStringLiteral("AND (SITUACAO = :XSITUACAO)");
        break;
    case Situation::Located:
        sql << QStringLiteral("AND (LOCALIZADO = 'SIM')");
        break;
    case Situation::All:
        break;
    }
    if (!filter.amount.isEmpty()) sql << QStringLiteral("AND (VALOR = :XVALOR)");
    if (!plan.isEmpty()) sql << plan;
    sql << QStringLiteral("ORDER BY DATA, HISTORICO");
    return sql;
}

double parseFilterAmount(const QString& amount) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    // A number too large for a double is no amount either.
    bool ok = false;
    const double value = number.match(amount).hasMatch() ? amount.toDouble(&ok) : 0.0;
    if (ok) return value;
    throw platform::ConversionError(
        QStringLiteral("Valor inválido \"%1\": informe o valor no formato 99999.99 (ponto como separador decimal, "
                       "sem separador de milhar).").arg(amount));
}

void openStatementList(fb::Transaction& transaction, fb::Query& query, const StatementFilter& filter,
                       const QString& plan) {
    transaction.restart();
    query.close();
    // Converted before the statement changes, so a bad amount leaves the list closed.
    const bool hasAmount = !filter.amount.isEmpty();
    const double amount = hasAmount ? parseFilterAmount(filter.amount) : 0.0;
    query.setSql(statementFilterSql(filter, plan));
    query.setParam(QStringLiteral("XCONTA"), filter.accountKey);
    if (!filter.history.isEmpty()) query.setParam(QStringLiteral("XHISTORICO"), filter.history);
    static const char* const codes[] = {"", "C", "D", "*", ""};
    if (filter.situation == Situation::Credit || filter.situation == Situation::Debit || filter.situation == Situation::Blocked)
        query.setParam(QStringLiteral("XSITUACAO"), QString::fromLatin1(codes[int(filter.situation)]));
    if (hasAmount) query.setParam(QStringLiteral("XVALOR"), amount);
    query.setParam(QStringLiteral("XDATA1"), filter.from);
    query.setParam(QStringLiteral("XDATA2"), filter.to);
    query.open();
    query.first();
}

}  // namespace browser
