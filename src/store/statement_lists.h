// The two lists the user chooses from: the histories and the account keys found in the table.
#pragma once

#include <QStringList>
#include <functional>

namespace fb {
class Query;
}

namespace store {

// The account key as the statements write it.
inline constexpr const char* kAccountKeySql = "AG ||' - '|| CONTA";

// Distinct HISTORICO values in the database's order; `progress` hears the row count, then each row.
QStringList distinctHistories(fb::Query& general, const std::function<void(int total, int done)>& progress = {});

// Distinct account keys (AG_CONTA) in the database's text order.
QStringList distinctAccountKeys(fb::Query& general);

}  // namespace store
