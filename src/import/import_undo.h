// Undoing an import: the entries it stored that are still there as it stored them go; entries
// marked or noted since stay. Twins (equal entries of one account and day) are told apart by
// the occurrence the import stored: occurrence n is still there while the table holds n of them.
#pragma once

#include "import/statement_entry.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fb {
class Query;
class Transaction;
}  // namespace fb

namespace importer {

// What became of an import's entries.
struct ImportEntriesState {
    int recorded = 0;   // the entries the history says it stored
    int unchanged = 0;  // still there as stored: an undo removes them
    int located = 0;    // marked "SIM" since
    int noted = 0;      // given a note (or another mark) since, not "SIM"
    int missing = 0;    // no longer in the table (removed by another program or an earlier undo)
    // The entries kept, "dd/mm/aaaa  documento  histórico  valor", one per entry.
    QStringList kept;
};

// Reads the state on `general`'s transaction as it stands.
ImportEntriesState importEntriesState(fb::Query& general, qint64 importId);

struct UndoResult {
    bool done = false;         // false: the history says it was undone before; nothing was removed
    ImportEntriesState state;  // as found, just before the removal
};

// In one transaction (restarted on `general`), holding the turns of the import's accounts as an
// import does: locks the import's row, removes its unchanged entries, records the undo (who,
// when, how many) and commits. A lock or a concurrent change rolls it all back and is raised as
// the database layer's error; an account another import holds, as AccountBusy.
UndoResult undoImport(fb::Query& general, qint64 importId);

inline const QString kUndoBlockedMessage = QStringLiteral(
    "A importação não foi desfeita: outro usuário está gravando ou alterando esses lançamentos. "
    "Nada foi removido; tente de novo em instantes.");

// "Desfazer a importação de extrato-jan.bbt (12 lançamentos)?"
QString undoQuestion(const QString& fileName, int stored);
// What the undo did, for the clerk.
QString undoSummary(const QString& fileName, const UndoResult& result);
// The state in one line for the window, e.g. "12 lançamentos gravados: 10 como gravados, 2 já
// localizados."; of an undone import, `removedByUndo` of the missing ones are its undo's.
QString entriesStateText(const ImportEntriesState& state, int removedByUndo = 0);

}  // namespace importer
