// The balance row, read on one-shot connections or on a manager's own, then one or two runs of the period sums.
#include "totals/balances.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/scalar_queries.h"
#include "store/statement_sql.h"

namespace totals {
namespace {

QString balanceColumnSql(const char* column) {
    return QStringLiteral("SELECT %1 FROM EXTRATO_SALDOS WHERE %2")
        .arg(QLatin1String(column), store::accountCondition());
}

QDateTime startOfDay(QDate day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

BalanceRow readBalanceRow(const fb::Database& database, const QString& accountKey) {
    const QVariantList key{accountKey};
    BalanceRow row;
    row.blocked = store::QueryFloat(database, balanceColumnSql("SALDO"), key);
    row.released = store::QueryFloat(database, balanceColumnSql("SALDO_ANTERIOR"), key);
    row.baseDate = store::QueryDateTime(database, balanceColumnSql("DATA_BASE"), key).date();
    return row;
}

BalanceRow readBalanceRowOn(fb::Database& connection, const QString& accountKey) {
    fb::Transaction transaction(connection);
    fb::Query query(connection, transaction);
    const QStringList sql{QStringLiteral("SELECT FIRST 1 SALDO, SALDO_ANTERIOR, DATA_BASE FROM EXTRATO_SALDOS WHERE ") +
                          store::accountCondition()};
    return store::readFresh(query, sql, {{QStringLiteral("XCONTA"), accountKey}}, [](fb::Query& result) {
        // Null or missing values read as the one-shot queries read them.
        const auto field = [&](const QString& name) {
            return result.eof() ? fb::Field(QVariant(), name) : result.field(name);
        };
        return BalanceRow{field(QStringLiteral("SALDO")).asDouble(), field(QStringLiteral("SALDO_ANTERIOR")).asDouble(),
                          field(QStringLiteral("DATA_BASE")).asDateTime().date()};
    });
}

Totals carryForward(const BalanceRow& base, fb::Query& general, const QString& accountKey, QDate first, QDate last) {
    double blockedBase = base.blocked;
    double releasedBase = base.released;
    const QDate baseDate = base.baseDate;

    if (first <= baseDate) {
        // The base already holds every entry up to the end of the base date: take back those of
        // the period's days up to it, so that the period adds them once.
        const Totals included = CalcTotals(general, accountKey, startOfDay(first), startOfDay(baseDate), 0, 0);
        blockedBase -= included.blocked;
        releasedBase -= included.released;
    } else if (const QDate rollTo = first.addDays(-1); baseDate.addDays(1) <= rollTo) {
        // The days after the base date and before the period.
        const Totals carried = CalcTotals(general, accountKey, startOfDay(baseDate.addDays(1)), startOfDay(rollTo),
                                          blockedBase, releasedBase);
        blockedBase = carried.blocked;
        releasedBase = carried.released;
    }
    return CalcTotals(general, accountKey, startOfDay(first), startOfDay(last), blockedBase, releasedBase);
}

Totals computeBalances(const fb::Database& database, fb::Query& general, const QString& accountKey, QDate first,
                       QDate last) {
    return carryForward(readBalanceRow(database, accountKey), general, accountKey, first, last);
}

}  // namespace totals
