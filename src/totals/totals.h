// The sums of one account over one period and the balances they lead to.
#pragma once

#include <QDateTime>
#include <QString>

namespace fb {
class Query;
}

namespace totals {

struct Totals {
    double credit;    // credits of the period, unblocking credits left out
    double debit;     // debits of the period
    double blocked;   // blocked balance at the end of the period
    double released;  // released balance at the end of the period
    double total;     // blocked + released
};

// Four sums over the account's entries dated from `start` to `end` (both days included), each on
// the general query after restarting its transaction, then the balances from the two bases.
Totals CalcTotals(fb::Query& general, const QString& accountKey, const QDateTime& start, const QDateTime& end,
                  double blockedBase, double releasedBase);

}  // namespace totals
