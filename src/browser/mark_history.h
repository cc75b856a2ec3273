// The marks' history of one entry, as the trigger on EXTRATOS wrote it into EXTRATO_MARCACOES:
// who changed the mark or the note, from where and when, whichever program did it.
#pragma once

#include "browser/entry_details.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

struct MarkChange {
    QDateTime moment;
    QString user;
    QString address;  // the client's address; empty for a local (embedded) connection
    EntryDetails before;
    EntryDetails after;
};

// The changes of the entry `key` identifies, oldest first, read fresh on the general query.
// Equal entries of one account (twins) are told apart by their place in the table; an entry
// without a twin also finds the changes recorded before a backup and restore moved it.
std::vector<MarkChange> markChanges(fb::Query& general, const EntryKey& key);

// "Marcado como SIM por CAIXA em 25/12/2026 10:31", or "Observação alterada por ..." when only
// the note changed.
QString markChangeText(const MarkChange& change);

}  // namespace browser
