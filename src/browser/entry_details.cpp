// Values are bound, never pasted: the note and the mark are free text.
#include "browser/entry_details.h"

#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_sql.h"

#include <QRegularExpression>
#include <optional>

namespace browser {
namespace {

// A missing value stays null, so that the update can never match it.
QVariant valueAt(const fb::Query& list, int row, const char* column) {
    // A list without the column gives the same null as a row without a value.
    const int at = list.columnIndex(QString::fromLatin1(column));
    return at < 0 ? QVariant() : list.value(row, at);
}

// Null is passed on as null instead of becoming an empty text, which entryKeyAt() needs to tell a
// missing value from a blank one.
QVariant textAt(const fb::Query& list, int row, const char* column) {
    const QVariant value = valueAt(list, row, column);
    if (value.isNull()) return {};
    return fb::Field(value, QString::fromLatin1(column)).asString();
}

// The 8 bytes of a DB_KEY as the text of a 16-byte UUID (padded with zero bytes), the one way
// Firebird 3 turns a text parameter back into bytes.
QVariant dbKeyAsUuidText(const QVariant& value) {
    if (value.isNull()) return {};
    // Eight bytes 01 02 03 04 05 06 07 08 become "01020304-0506-0708-0000-000000000000": 16 digits
    // of key, then 16 zeros of padding that SUBSTRING drops again.
    const QByteArray hex = value.toByteArray().leftJustified(16, '\0', true).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
                               hex.mid(20));
}

bool isTrimmed(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Shared by the read in storedDetails() and by both updates, so the row that is compared is the
// row that is written. Its parameters are the ones entryKeyBindings() fills; a condition added
// here needs its binding there.
QStringList identityCondition() {
    return QStringList{QStringLiteral("WHERE")} + store::entryIdentityCondition() +
           QStringList{// Entries of other accounts may share the five values; they keep their own mark.
                       QStringLiteral("AND ") + store::accountCondition(),
                       // Two equal entries of one account differ only in their place.
                       QStringLiteral("AND (RDB$DB_KEY = SUBSTRING(CHAR_TO_UUID(:XDBKEY) FROM 1 FOR 8))")};
}

bool holdsRow(const fb::Query& list, int row) { return list.isOpen() && row >= 0 && row < list.rowCount(); }

}  // namespace

QVariant dbKeyParameter(const EntryKey& key) { return dbKeyAsUuidText(key.dbKey); }

store::SqlBindings entryKeyBindings(const EntryKey& key) {
    return store::entryIdentityBindings(key.identity) +
           store::SqlBindings{{QStringLiteral("XCONTA"), key.accountKey},
                              {QStringLiteral("XDBKEY"), dbKeyParameter(key)}};
}

// Neither starts nor ends a transaction: the caller decides which snapshot the answer comes from.
std::optional<EntryDetails> storedDetails(fb::Query& general, const EntryKey& key) {
    return store::readStatement(
        general, QStringList{QStringLiteral("SELECT LOCALIZADO, OBS FROM EXTRATOS")} + identityCondition(),
        entryKeyBindings(key), [](fb::Query& row) -> std::optional<EntryDetails> {
            if (!row.first()) return std::nullopt;
            return EntryDetails{row.field(QStringLiteral("LOCALIZADO")).asString(),
                                row.field(QStringLiteral("OBS")).asString()};
        });
}

void rollbackAfterFailure(fb::Transaction& transaction) {
    try {
        transaction.rollback();
    } catch (const std::exception&) {}
}

// Starts from a key whose values are all null and fills in what the row has, so whatever is
// missing stays null.
EntryKey entryKeyAt(const fb::Query& list, int row) {
    EntryKey key;
    if (!holdsRow(list, row)) return key;
    const QVariant data = valueAt(list, row, "DATA");
    if (!data.isNull()) key.identity.data = fb::Field(data, QStringLiteral("DATA")).asDate();
    key.identity.ago = textAt(list, row, "AGO");
    key.identity.documento = textAt(list, row, "DOCUMENTO");
    key.identity.historico = textAt(list, row, "HISTORICO");
    key.identity.situacao = textAt(list, row, "SITUACAO");
    const QVariant ag = textAt(list, row, "AG"), conta = textAt(list, row, "CONTA");
    // An account key needs both parts; with one of them null it stays null rather than being built
    // from half an account.
    if (!ag.isNull() && !conta.isNull()) key.accountKey = store::accountKeyOf(ag.toString(), conta.toString());
    // Only raw bytes are taken, since dbKeyAsUuidText() pads and hex-encodes them as such.
    if (const QVariant dbKey = valueAt(list, row, "DB_KEY"); dbKey.typeId() == QMetaType::QByteArray) key.dbKey = dbKey;
    return key;
}

EntryDetails entryDetailsAt(const fb::Query& list, int row) {
    if (!holdsRow(list, row)) return {};
    return {textAt(list, row, "LOCALIZADO").toString(), textAt(list, row, "OBS").toString()};
}

int findEntryRow(fb::Query& list, const EntryKey& key) {
    const int column = list.columnIndex(QStringLiteral("DB_KEY"));
    if (!list.isOpen() || column < 0 || key.dbKey.isNull()) return -1;
    // Rows already read are searched first; fetchMore() runs only once `row` has reached
    // rowCount(), and its false ends the search.
    for (int row = 0; row < list.rowCount() || list.fetchMore(); ++row)
        if (list.peekValue(row, column) == key.dbKey) return row;
    return -1;
}

QString noteForDisplay(const QString& stored) {
    // The pair comes first in the pattern, otherwise "a\r\nb" would match twice and show an empty
    // line between a and b.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(stored).replace(lineBreak, QStringLiteral("\n"));
}

QString noteForStorage(const QString& plainText) {
    qsizetype begin = 0;
    qsizetype end = plainText.size();
    while (begin < end && isTrimmed(plainText[begin])) ++begin;
    while (end > begin && isTrimmed(plainText[end - 1])) --end;
    // Breaks are reduced to "\n" before being widened, so a "\r\n" already in the text does not
    // turn into "\r\r\n". For example, " a\n\nb \n" is stored as "a\r\n\r\nb".
    return noteForDisplay(plainText.sliced(begin, end - begin)).replace(u'\n', QStringLiteral("\r\n"));
}

QStringList entryUpdateSql() {
    return QStringList{QStringLiteral("UPDATE EXTRATOS"), QStringLiteral("SET LOCALIZADO =:XLOCALIZADO, OBS =:XOBS")} +
           identityCondition();
}

// Leaves OBS out, so a change of the mark alone cannot overwrite a note.
QStringList entryMarkSql() {
    return QStringList{QStringLiteral("UPDATE EXTRATOS"), QStringLiteral("SET LOCALIZADO =:XLOCALIZADO")} +
           identityCondition();
}

// Works in three steps inside one transaction: read the row again, compare it with `opened`, then
// update and commit. The same `general` query serves the read and the update, so the stored values
// are copied out before its statement is replaced.
SaveOutcome updateEntryDetails(fb::Query& general, const EntryKey& key, const EntryDetails& opened,
                               const EntryDetails& edited) {
    fb::Transaction& transaction = general.transaction();
    transaction.restart();
    try {
        // The snapshot starts here: a change committed later makes the update fail as a conflict.
        const std::optional<EntryDetails> stored = storedDetails(general, key);
        // Both fields must match exactly, line breaks included, so `opened` has to be the stored
        // text and not the form noteForDisplay() returns.
        if (!stored || *stored != opened) {
            transaction.rollback();
            return stored ? SaveOutcome::Changed : SaveOutcome::Gone;
        }
        store::setStatement(
            general, entryUpdateSql(),
            store::SqlBindings{{QStringLiteral("XLOCALIZADO"), edited.located}, {QStringLiteral("XOBS"), edited.note}} +
                entryKeyBindings(key));
        general.execSql();
        // Inside the try block, so that a failing commit is rolled back and sorted like a failing
        // update.
        transaction.commit();
        return SaveOutcome::Saved;
    } catch (const fb::Error& error) {
        rollbackAfterFailure(transaction);
        // A conflict raised after the comparison had passed is reported like a difference found by
        // it, so callers handle one outcome for both.
        if (error.kind() == fb::ErrorKind::ConcurrentChange) return SaveOutcome::Changed;
        throw;
    } catch (...) {
        rollbackAfterFailure(transaction);
        throw;
    }
}

}  // namespace browser
