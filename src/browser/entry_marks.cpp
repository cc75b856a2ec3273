// The check and the update are two statements prepared once per run, on one transaction.
#include "browser/entry_marks.h"

#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

namespace browser {
namespace {

// A run that keeps meeting other users' fresh changes gives up after this many starts.
constexpr int kMaxRuns = 5;

// A note of spaces alone counts as no note, on both sides of the test: such a note is not written,
// and one already stored gives way to a real one.
bool hasNote(const QString& note) { return !note.trimmed().isEmpty(); }

// The update of the mark and the note, and that of the mark alone, each prepared once.
struct Updates {
    fb::Query both;
    fb::Query markOnly;
};

// One pass over the list, inside the transaction the caller has just restarted. The counts start
// at zero here, so a repeated run does not add to those of the run rolled back. Each entry lands
// in exactly one of the three counts; a database error leaves through the caller, which undoes the
// whole pass.
MarkResult markOnce(fb::Query& general, Updates& updates, const std::vector<ListedEntry>& entries, MarkAction action,
                    const QString& note) {
    MarkResult result;
    const QString located = (action == MarkAction::Locate ? store::located::kYes : store::located::kNo).toString();
    for (const ListedEntry& entry : entries) {
        const std::optional<EntryDetails> stored = storedDetails(general, entry.key);
        if (!stored) {
            ++result.gone;
            continue;
        }
        // Compared before anything is written, so another user's mark or note is not overwritten
        // by a decision made on the old row.
        if (*stored != entry.listed) {
            ++result.changed;
            continue;
        }
        // With a note given, an entry already noted "pago" keeps it and falls to the branch below,
        // which writes at most the mark.
        const bool writesNote = action == MarkAction::Locate && hasNote(note) && !hasNote(stored->note);
        if (writesNote) {
            store::setStatement(
                updates.both, entryUpdateSql(),
                store::SqlBindings{{QStringLiteral("XLOCALIZADO"), located}, {QStringLiteral("XOBS"), note}} +
                    entryKeyBindings(entry.key));
            updates.both.execSql();
        } else if (located != stored->located) {
            store::setStatement(
                updates.markOnly, entryMarkSql(),
                store::SqlBindings{{QStringLiteral("XLOCALIZADO"), located}} + entryKeyBindings(entry.key));
            updates.markOnly.execSql();
        }
        // Also reached without an update: an entry that already held the wanted mark, with no note
        // to write, counts as marked.
        ++result.marked;
    }
    return result;
}

// Only 1 takes the singular, so zero gives "0 lançamentos marcados".
QString countOf(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

}  // namespace

MarkResult markEntries(fb::Query& general, const std::vector<ListedEntry>& entries, MarkAction action,
                       const QString& note) {
    // Returned with all counts zero before the transaction is touched.
    if (entries.empty()) return {};
    fb::Transaction& transaction = general.transaction();
    // Both updates share the general query's transaction, so the check and the write see the same
    // snapshot and are committed together. They live outside the loop to be kept from one run to
    // the next.
    Updates updates{fb::Query(general.database(), transaction), fb::Query(general.database(), transaction)};
    for (int run = 1;; ++run) {
        transaction.restart();
        try {
            const MarkResult result = markOnce(general, updates, entries, action, note);
            // Inside the try, so a failure of the commit itself is rolled back, or tried again,
            // like one of an update.
            transaction.commit();
            return result;
        } catch (const fb::Error& error) {
            // The rollback comes before the choice between another run and raising: runs 1 to 4
            // may start again, while a conflict in run 5 goes to the caller.
            rollbackAfterFailure(transaction);
            // The new snapshot sees what the other user committed: the entry then reads as changed.
            if (error.kind() == fb::ErrorKind::ConcurrentChange && run < kMaxRuns) continue;
            throw;
        } catch (...) {
            rollbackAfterFailure(transaction);
            throw;
        }
    }
}

// With 3 marked, 2 changed and 1 gone: "3 lançamentos marcados; 2 alterados por outros usuários
// depois de listados, não foram marcados; 1 excluído depois de listado." The parts for zero
// changed or gone are left out.
QString markResultMessage(const MarkResult& result, MarkAction action) {
    const bool locate = action == MarkAction::Locate;
    QString text = countOf(result.marked, locate ? "lançamento marcado" : "lançamento desmarcado",
                           locate ? "lançamentos marcados" : "lançamentos desmarcados");
    // Agrees with the number of changed entries, not with the number marked.
    const char* notDone = locate ? (result.changed == 1 ? "não foi marcado" : "não foram marcados")
                                 : (result.changed == 1 ? "não foi desmarcado" : "não foram desmarcados");
    if (result.changed > 0)
        text += QStringLiteral("; ") +
                countOf(result.changed, "alterado por outro usuário depois de listado",
                        "alterados por outros usuários depois de listados") +
                QStringLiteral(", ") + QString::fromUtf8(notDone);
    if (result.gone > 0)
        text +=
            QStringLiteral("; ") + countOf(result.gone, "excluído depois de listado", "excluídos depois de listados");
    return text + u'.';
}

}  // namespace browser
