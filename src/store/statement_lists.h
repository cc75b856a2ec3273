// The two lists the user chooses from: the histories and the account keys found in the table.
#pragma once

#include "store/statement_domain.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace fb {
class Query;
}

namespace store {

// How a list is read: a DISTINCT reads every row; an index skip reads one index key per value,
// where an index and a blank-padding collation allow it (see TableIndexes).
enum class ListRead { Distinct, IndexSkip };

// The distinct values of `expression` by index skip alone; nothing when the engine hands a value
// back twice, as a collation that breaks the rule would.
std::optional<QStringList> listByIndexSkip(fb::Query& general, const QString& expression);

// Distinct HISTORICO values in the database's order, without trailing blanks, a null as "";
// `progress` hears the row count, then that every row is in.
QStringList distinctHistories(fb::Query& general, ListRead read,
                              const std::function<void(int total, int done)>& progress = {});

// Distinct account keys (AG_CONTA) in the database's text order, as the histories.
QStringList distinctAccountKeys(fb::Query& general, ListRead read);

}  // namespace store
