// The located mark and note of one statement entry: read from a row of the list, written back
// to exactly that row, and only while it still holds what the dialog was opened with.
#pragma once

#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace fb {
class Query;
class Transaction;
}  // namespace fb

namespace browser {

// The values that identify an entry. A null value (no current row) matches no row.
struct EntryKey {
    store::EntryIdentity identity;
    QVariant accountKey;  // store::kAccountKeySql
    // The row's RDB$DB_KEY (QByteArray): two equal entries of one day differ only here. The five
    // values and the account stay in the condition, so that a key reused after a delete never
    // reaches another entry.
    QVariant dbKey;
};

// What the dialog edits, as stored: the note's lines separated by CR LF.
struct EntryDetails {
    QString located;
    QString note;
    bool operator==(const EntryDetails&) const = default;
};

// The key's RDB$DB_KEY as the text parameter that SUBSTRING(CHAR_TO_UUID(:X) FROM 1 FOR 8) turns
// back into its bytes; null without one.
QVariant dbKeyParameter(const EntryKey& key);

// The five values, the account and the DB_KEY under the parameters of entryUpdateSql().
store::SqlBindings entryKeyBindings(const EntryKey& key);

// Of the list's row `row` (read already); all null when there is no such row. The account is
// the row's own, which the list's account condition matched.
EntryKey entryKeyAt(const fb::Query& list, int row);
// Null columns read as empty texts.
EntryDetails entryDetailsAt(const fb::Query& list, int row);

// The row of the list with the same RDB$DB_KEY as `key`, fetching as far as needed; -1 if none.
int findEntryRow(fb::Query& list, const EntryKey& key);

// The note as the dialog shows it: one line per stored line, whatever break separated them.
QString noteForDisplay(const QString& stored);
// The note as it is stored: lines joined with CR LF, blanks, tabs and line breaks removed at both
// ends (inner blank lines stay).
QString noteForStorage(const QString& plainText);

// The update statement, in its lines; and the one of the mark alone.
QStringList entryUpdateSql();
QStringList entryMarkSql();

// What the entry holds now, read with the general query in its transaction as it stands;
// nothing when it is gone.
std::optional<EntryDetails> storedDetails(fb::Query& general, const EntryKey& key);

// Rolls back after a failure; the failure being raised is the one to report, not a rollback
// failing after it.
void rollbackAfterFailure(fb::Transaction& transaction);

enum class SaveOutcome {
    Saved,
    Changed,  // another user changed the mark or the note since the dialog opened: nothing written
    Gone,     // the entry no longer exists: nothing written
};

inline const QString kEntryChangedMessage =
    QStringLiteral("O registro foi alterado por outro usuário depois de aberto. Reabra os detalhes.");
inline const QString kEntryGoneMessage = QStringLiteral("O registro foi excluído depois de aberto. Nada foi gravado.");

// Restarts the general query's transaction and writes `edited` into the entry when it still holds
// `opened`, then commits. Ends the transaction on every path; database failures other than a
// concurrent change are raised after the rollback.
SaveOutcome updateEntryDetails(fb::Query& general, const EntryKey& key, const EntryDetails& opened,
                               const EntryDetails& edited);

}  // namespace browser
