// The import procedure: duplicates are counted per file occurrence, so a re-import stores nothing
// while two identical real entries of one file are both kept. Each entry's count and insert run
// while the import holds the table's write reservation, so that two imports of the same file at
// the same time (two clerks, two windows) cannot both find an entry missing and both store it.
#include "import/statement_import.h"

#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/statement_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace importer {
namespace {

const QString kTable = QStringLiteral("EXTRATOS");
// Another import holds the reservation for one line at a time; far longer means a stuck client.
constexpr int kReservationWaitSeconds = 10;

const QStringList& countSql() {
    static const QStringList sql{
        QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS"), QStringLiteral("WHERE"),
        QStringLiteral("(DATA =:XDATA)"),           QStringLiteral("AND"),
        QStringLiteral("(AGO =:XAGO)"),             QStringLiteral("AND"),
        QStringLiteral("(DOCUMENTO =:XDOCUMENTO)"), QStringLiteral("AND"),
        QStringLiteral("(HISTORICO =:XHISTORICO)"), QStringLiteral("AND"),
        QStringLiteral("(SITUACAO =:XSITUACAO)"),   QStringLiteral("AND"),
        QStringLiteral("(AG =:XAG)"),               QStringLiteral("AND"),
        QStringLiteral("(CONTA =:XCONTA)"),         QStringLiteral("AND"),
        QStringLiteral("(VALOR =:XVALOR)")};
    return sql;
}

// The system's own reason is English; the usual ones are said in the user's words.
QString openFailure(const QFile& file) {
    const QFileInfo info(file.fileName());
    if (!info.exists()) return QStringLiteral("o arquivo não existe.");
    if (info.isDir()) return QStringLiteral("é uma pasta, não um arquivo.");
    if (!info.isReadable()) return QStringLiteral("sem permissão de leitura.");
    return file.errorString();
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, openFailure(file)));
    return file.readAll();
}

// The server compares texts as if padded with blanks: "TARIFA " equals "TARIFA".
QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.first(end);
}

// The eight values that make two lines the same entry, compared as the duplicate count does.
QStringList entryKey(const StatementEntry& entry) {
    QStringList values{entry.ago, entry.documento, entry.historico, entry.situacao, entry.ag, entry.conta};
    for (QString& value : values) value = withoutTrailingBlanks(value);
    values << entry.data.toString(Qt::ISODate) << QString::number(entry.valor, 'g', 17);
    return values;
}

// The count and the insert take the same eight values under the same names.
void bindEntry(fb::Query& query, const StatementEntry& entry) {
    query.setParam(QStringLiteral("XDATA"), entry.data);
    query.setParam(QStringLiteral("XAGO"), entry.ago);
    query.setParam(QStringLiteral("XDOCUMENTO"), entry.documento);
    query.setParam(QStringLiteral("XHISTORICO"), entry.historico);
    query.setParam(QStringLiteral("XVALOR"), entry.valor);
    query.setParam(QStringLiteral("XSITUACAO"), entry.situacao);
    query.setParam(QStringLiteral("XAG"), entry.ag);
    query.setParam(QStringLiteral("XCONTA"), entry.conta);
}

// Waits for any other import's line to end; the count that follows sees what it stored.
void reserveTable(ImportTarget& target) {
    if (target.insertTransaction.active()) target.insertTransaction.rollback();
    target.insertTransaction.startReserving(kTable, kReservationWaitSeconds);
}

// Also when the connection is gone: the reservation must not outlive the line.
void releaseTable(ImportTarget& target) noexcept {
    try {
        target.insertTransaction.rollback();
    } catch (const platform::AppError&) {
        // The transaction's handle is released all the same; the server ends it with the connection.
    }
}

// In the reserved transaction, committed at once.
void storeEntry(ImportTarget& target, const StatementEntry& entry) {
    fb::Query& insert = target.insertQuery;
    insert.close();
    bindEntry(insert, entry);
    insert.execSql();
    target.insertTransaction.commit();
}

}  // namespace

int countEntries(fb::Query& general, const StatementEntry& entry) {
    general.transaction().restart();
    general.close();
    general.setSql(countSql());
    bindEntry(general, entry);
    general.open();
    const int count = int(general.field(QStringLiteral("QTD")).asInteger());
    general.close();
    return count;
}

bool EntryExists(fb::Query& general, const StatementEntry& entry, int occurrence) {
    return countEntries(general, entry) >= occurrence;
}

ImportResult importStatementFile(const QString& path, ImportTarget& target, const ImportProgress& progress) {
    const QStringList lines = readStatementLines(readWholeFile(path));
    const QString fileName = QFileInfo(path).fileName();
    ImportResult result;
    result.lines = int(lines.size());
    if (progress.started) progress.started(result.lines);

    QHash<QStringList, int> occurrences;
    for (int index = 0; index < lines.size(); ++index) {
        if (progress.advanced) progress.advanced(index + 1);
        try {
            const StatementEntry entry = parseStatementLine(lines[index]);
            const int occurrence = ++occurrences[entryKey(entry)];
            const bool balance = isBalanceLine(entry);
            if (!balance) reserveTable(target);
            if (EntryExists(target.general, entry, occurrence)) {
                releaseTable(target);
                ++result.duplicates;
                continue;
            }
            if (balance) {
                ++result.balances;
                continue;
            }
            storeEntry(target, entry);
            ++result.stored;
        } catch (const platform::AppError& error) {
            releaseTable(target);
            throw ImportLineError(QStringLiteral("Linha %1 de %2: %3").arg(index + 1).arg(fileName, error.message()),
                                  error.className());
        }
    }
    return result;
}

void cleanupRemoval(fb::Query& general, const CleanupSelection& selection) {
    const QString conditions[] = {
        QStringLiteral("(HISTORICO = 'Visanet-Função Crédito') AND (SITUACAO = 'C') AND (AGO = '0000')"),
        QStringLiteral("(HISTORICO = 'Cobrança') AND (SITUACAO = 'C') AND (AGO <> '0000')"),
    };
    for (const QString& condition : conditions) {
        general.transaction().restart();
        general.close();
        general.setSql({QStringLiteral("DELETE FROM EXTRATOS"), QStringLiteral("WHERE ") + condition,
                        QStringLiteral("AND (AG ||' - '|| CONTA = :XCONTA)"),
                        QStringLiteral("AND (DATA BETWEEN :XDATA1 AND :XDATA2)")});
        general.setParam(QStringLiteral("XCONTA"), selection.accountKey);
        general.setParam(QStringLiteral("XDATA1"), selection.from);
        general.setParam(QStringLiteral("XDATA2"), selection.to);
        general.execSql();
        general.transaction().commit();
    }
}

}  // namespace importer
