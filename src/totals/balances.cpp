// Three one-shot reads of the balance row, then one or two runs of the period sums.
#include "totals/balances.h"

#include "store/scalar_queries.h"
#include "store/statement_lists.h"

namespace totals {
namespace {

QString balanceColumnSql(const char* column) {
    return QStringLiteral("SELECT %1 FROM EXTRATO_SALDOS WHERE %2 = :XCONTA")
        .arg(QLatin1String(column), QLatin1String(store::kAccountKeySql));
}

QDateTime startOfDay(QDate day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

Totals computeBalances(const fb::Database& database, fb::Query& general, const QString& accountKey, QDate first,
                       QDate last) {
    const QVariantList key{accountKey};
    double blockedBase = store::QueryFloat(database, balanceColumnSql("SALDO"), key);
    double releasedBase = store::QueryFloat(database, balanceColumnSql("SALDO_ANTERIOR"), key);
    const QDate baseDate = store::QueryDateTime(database, balanceColumnSql("DATA_BASE"), key).date();

    // The days after the base date and before the period; none when the period begins within a
    // day of the base date or before it.
    const QDate rollFrom = baseDate.addDays(1);
    const QDate rollTo = first.addDays(-1);
    if (rollFrom <= rollTo) {
        const Totals carried = CalcTotals(general, accountKey, startOfDay(rollFrom), startOfDay(rollTo), blockedBase,
                                          releasedBase);
        blockedBase = carried.blocked;
        releasedBase = carried.released;
    }
    return CalcTotals(general, accountKey, startOfDay(first), startOfDay(last), blockedBase, releasedBase);
}

}  // namespace totals
