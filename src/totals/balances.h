// The balances of one account for one period, carried forward from its balance row.
#pragma once

#include "totals/totals.h"

#include <QDate>

namespace fb {
class Database;
}

namespace totals {

// An account's row of EXTRATO_SALDOS: the blocked and released balances at the end of the base
// date. Without a row both are 0 and the date is the origin of the date-time scale.
struct BalanceRow {
    double blocked = 0;
    double released = 0;
    QDate baseDate;
};

// The row read on private connections cloned from `database`, one per value.
BalanceRow readBalanceRow(const fb::Database& database, const QString& accountKey);
// The row read on `connection` itself, in a transaction of its own: for a connection that cannot
// be cloned, as a manager's login whose password is gone.
BalanceRow readBalanceRowOn(fb::Database& connection, const QString& accountKey);

// Rolls the base balances forward over the days between the base date and `first`, and sums the
// period from `first` to `last` on the general query. Without a balance row the roll-forward
// covers every earlier entry. A period that begins on or before the base date rolls the bases
// back to the day before it instead.
Totals carryForward(const BalanceRow& base, fb::Query& general, const QString& accountKey, QDate first, QDate last);

// readBalanceRow, then carryForward.
Totals computeBalances(const fb::Database& database, fb::Query& general, const QString& accountKey, QDate first,
                       QDate last);

}  // namespace totals
