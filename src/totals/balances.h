// The balances of one account for one period, carried forward from its balance row.
#pragma once

#include "totals/totals.h"

#include <QDate>

namespace fb {
class Database;
}

namespace totals {

// Reads the account's base balances and base date on private connections cloned from
// `database`, rolls them forward over the days between the base date and `first`, and sums the
// period from `first` to `last` on the general query. Without a balance row the bases are 0 and
// the roll-forward covers every earlier entry. A period that begins on or before the base date
// rolls the bases back to the day before it instead.
Totals computeBalances(const fb::Database& database, fb::Query& general, const QString& accountKey, QDate first,
                       QDate last);

}  // namespace totals
