// Marking many listed entries as located, or not, at once: one transaction, and each entry only
// while it still holds the mark and note the list showed.
#pragma once

#include "browser/entry_details.h"

#include <QString>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

// An entry as the list showed it.
struct ListedEntry {
    EntryKey key;
    EntryDetails listed;
};

enum class MarkAction {
    Locate,    // "SIM"; the note goes only where there is none
    Unlocate,  // "NÃO"; notes stay
};

struct MarkResult {
    int marked = 0;
    int changed = 0;  // changed by another user since listed: left alone
    int gone = 0;     // deleted since listed
    bool operator==(const MarkResult&) const = default;
};

// Restarts the general query's transaction, updates each entry that still holds what was listed
// and commits them all together. A change another user commits meanwhile makes the whole run
// start again in a new transaction, where that entry counts as changed. Ends the transaction on
// every path; other database failures are raised after the rollback, with nothing written.
MarkResult markEntries(fb::Query& general, const std::vector<ListedEntry>& entries, MarkAction action,
                       const QString& note = {});

// "12 lançamentos marcados; 1 alterado por outro usuário depois de listado, não foi marcado."
QString markResultMessage(const MarkResult& result, MarkAction action);

}  // namespace browser
