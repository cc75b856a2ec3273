// The located mark and note of one statement entry: read from the list's current row, written
// back with the update that identifies the entry by its five values within its account.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace fb {
class Query;
class Transaction;
}

namespace browser {

// The values that identify an entry. A null value (no current row) matches no row.
struct EntryKey {
    QVariant data;       // QDate
    QVariant ago;        // QString, as are the rest
    QVariant documento;
    QVariant historico;
    QVariant situacao;
    QVariant accountKey;  // AG ||' - '|| CONTA
};

// What the dialog edits, as stored: the note's lines separated by CR LF.
struct EntryDetails {
    QString located;
    QString note;
};

// Of the list's current row; all null when the list is closed or empty.
EntryKey currentEntryKey(const fb::Query& list, const QVariant& accountKey);
// Null columns read as empty texts.
EntryDetails currentEntryDetails(const fb::Query& list);

// The note as the dialog shows it: one line per stored line, whatever break separated them.
QString noteForDisplay(const QString& stored);
// The note as it is stored: lines joined with CR LF, blanks, tabs and line breaks removed at both
// ends (inner blank lines stay).
QString noteForStorage(const QString& plainText);

// The update statement, in its lines.
QStringList entryUpdateSql();

// Restarts the transaction, updates every row of the account with the five values, commits.
// On failure nothing is committed and the transaction stays open.
void updateEntryDetails(fb::Transaction& transaction, fb::Query& general, const EntryKey& key,
                        const EntryDetails& details);

}  // namespace browser
