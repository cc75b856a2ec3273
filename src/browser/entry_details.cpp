// Values are bound, never pasted: the note and the mark are free text.
#include "browser/entry_details.h"

#include "firebird/query.h"
#include "firebird/transaction.h"

#include <QRegularExpression>

namespace browser {
namespace {

// A missing value stays null, so that the update can never match it.
QVariant currentValue(const fb::Query& list, const char* column) {
    return list.value(list.currentRow(), list.columnIndex(QString::fromLatin1(column)));
}

QVariant currentText(const fb::Query& list, const char* column) {
    const QVariant value = currentValue(list, column);
    if (value.isNull()) return {};
    return fb::Field(value, QString::fromLatin1(column)).asString();
}

bool isTrimmed(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

EntryKey currentEntryKey(const fb::Query& list, const QVariant& accountKey) {
    EntryKey key;
    if (list.currentRow() < 0) return key;
    const QVariant data = currentValue(list, "DATA");
    if (!data.isNull()) key.data = fb::Field(data, QStringLiteral("DATA")).asDate();
    key.ago = currentText(list, "AGO");
    key.documento = currentText(list, "DOCUMENTO");
    key.historico = currentText(list, "HISTORICO");
    key.situacao = currentText(list, "SITUACAO");
    key.accountKey = accountKey;
    return key;
}

EntryDetails currentEntryDetails(const fb::Query& list) {
    if (list.currentRow() < 0) return {};
    return {currentText(list, "LOCALIZADO").toString(), currentText(list, "OBS").toString()};
}

QString noteForDisplay(const QString& stored) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(stored).replace(lineBreak, QStringLiteral("\n"));
}

QString noteForStorage(const QString& plainText) {
    qsizetype begin = 0;
    qsizetype end = plainText.size();
    while (begin < end && isTrimmed(plainText[begin])) ++begin;
    while (end > begin && isTrimmed(plainText[end - 1])) --end;
    return noteForDisplay(plainText.sliced(begin, end - begin)).replace(u'\n', QStringLiteral("\r\n"));
}

QStringList entryUpdateSql() {
    return {QStringLiteral("UPDATE EXTRATOS"),
            QStringLiteral("SET LOCALIZADO =:XLOCALIZADO, OBS =:XOBS"),
            QStringLiteral("WHERE"),
            QStringLiteral("(DATA =:XDATA)"),
            QStringLiteral("AND"),
            QStringLiteral("(AGO =:XAGO)"),
            QStringLiteral("AND"),
            QStringLiteral("(DOCUMENTO =:XDOCUMENTO)"),
            QStringLiteral("AND"),
            QStringLiteral("(HISTORICO =:XHISTORICO)"),
            QStringLiteral("AND"),
            QStringLiteral("(SITUACAO =:XSITUACAO)"),
            // Entries of other accounts may share the five values; they keep their own mark.
            QStringLiteral("AND (AG ||' - '|| CONTA = :XCONTA)")};
}

void updateEntryDetails(fb::Transaction& transaction, fb::Query& general, const EntryKey& key,
                        const EntryDetails& details) {
    transaction.restart();
    general.setSql(entryUpdateSql());
    general.setParam(QStringLiteral("XLOCALIZADO"), details.located);
    general.setParam(QStringLiteral("XOBS"), details.note);
    general.setParam(QStringLiteral("XDATA"), key.data);
    general.setParam(QStringLiteral("XAGO"), key.ago);
    general.setParam(QStringLiteral("XDOCUMENTO"), key.documento);
    general.setParam(QStringLiteral("XHISTORICO"), key.historico);
    general.setParam(QStringLiteral("XSITUACAO"), key.situacao);
    general.setParam(QStringLiteral("XCONTA"), key.accountKey);
    general.execSql();
    transaction.commit();
}

}  // namespace browser
