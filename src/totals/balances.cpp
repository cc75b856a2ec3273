// Three one-shot reads of the balance row, then one or two runs of the period sums.
#include "totals/balances.h"

#include "store/scalar_queries.h"
#include "store/statement_sql.h"

namespace totals {
namespace {

QString balanceColumnSql(const char* column) {
    return QStringLiteral("SELECT %1 FROM EXTRATO_SALDOS WHERE %2").arg(QLatin1String(column), store::accountCondition());
}

QDateTime startOfDay(QDate day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

Totals computeBalances(const fb::Database& database, fb::Query& general, const QString& accountKey, QDate first,
                       QDate last) {
    const QVariantList key{accountKey};
    double blockedBase = store::QueryFloat(database, balanceColumnSql("SALDO"), key);
    double releasedBase = store::QueryFloat(database, balanceColumnSql("SALDO_ANTERIOR"), key);
    const QDate baseDate = store::QueryDateTime(database, balanceColumnSql("DATA_BASE"), key).date();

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

}  // namespace totals
