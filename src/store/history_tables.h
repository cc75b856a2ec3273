// Which of the optional history tables a database has (scripts/upgrade.sql adds them to an
// older one) and the user may use, read once per attachment: what needs a missing one is hidden,
// the rest works as without them.
#pragma once

#include "store/per_attachment.h"

#include <initializer_list>
#include <utility>

namespace fb {
class Query;
}

namespace store {

struct HistoryTables {
    // EXTRATO_IMPORTACOES with its sequence, and EXTRATO_IMPORTACAO_LANCAMENTOS; the user may
    // read and write them.
    bool imports = false;
    // EXTRATO_MARCACOES and the active trigger on EXTRATOS that fills it; the user may read it.
    bool marks = false;
};

// Whether the user may use `object` with `privilege` ('S', 'I', 'U', 'G' ...): as the
// administrator or an owner, or by a grant to him, to PUBLIC or to his role. On `query`'s
// transaction.
bool mayUse(fb::Query& query, const char* object, char privilege);
// Whether the user may use each of them so, asked in one statement.
bool mayUseAll(fb::Query& query, std::initializer_list<std::pair<const char*, char>> rights);

// Reads them in a transaction of its own on the connected `database`.
HistoryTables readHistoryTables(fb::Database& database);

using HistoryTableCache = PerAttachment<HistoryTables, readHistoryTables>;

}  // namespace store
