// The import history (EXTRATO_IMPORTACOES and EXTRATO_IMPORTACAO_LANCAMENTOS): what the import
// writes into it, in the batch transactions that store the entries, and what the window reads.
#pragma once

#include "firebird/query.h"
#include "import/import_result.h"
#include "import/reading_progress.h"
#include "import/statement_entry.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Database;
class Transaction;
}  // namespace fb

namespace importer {

// The file being imported, as the history names it.
struct ImportSource {
    QString fileName;  // without its folder
    qint64 size = 0;
    QString sha256;  // hex, lower case
    QString format;  // "BBT" or "OFX"
};

// The file's name, size and SHA-256; throws platform::AppError saying what the path is when it
// is not a readable regular file, and ReadingStopped when the clerk stops the reading.
ImportSource describeSource(const QString& path, bool ofx, const ReadingProgress& progress = {});

// How an import ended, as stored in SITUACAO.
namespace outcome {
inline constexpr QStringView kRunning = u"EM ANDAMENTO";  // no batch ended it: running, or cut off
inline constexpr QStringView kDone = u"CONCLUIDA";
inline constexpr QStringView kStopped = u"INTERROMPIDA";
inline constexpr QStringView kFailed = u"FALHOU";
inline constexpr QStringView kUndone = u"DESFEITA";
}  // namespace outcome

// Writes one import's history through the import's batch transaction: each stored entry as it is
// inserted, the import's row with the first batch and again, with its counts and outcome, with the
// last one. Nothing of it is written elsewhere, so the entries recorded are always the entries
// stored; an import cut off between batches keeps the row of its first batch ("EM ANDAMENTO"),
// and its entries say what it stored. The row is not rewritten per batch: each rewrite of a row
// leaves a version behind, and they cost more than the entries themselves.
class ImportRecorder {
public:
    // Takes the import's id and the server's time from a transaction of its own.
    ImportRecorder(fb::Database& database, fb::Transaction& batch, ImportSource source);

    qint64 id() const { return id_; }

    // Every entry read: the accounts and the period of the import.
    void seen(const StatementEntry& entry);
    // The batch inserted the entry as `occurrence` of its values.
    void stored(const StatementEntry& entry, int occurrence);
    // Whether beforeCommit would write anything: entries of the batch, the first row, or a row
    // with other counts or another outcome.
    bool hasNews(const ImportResult& counts, QStringView how) const;
    // Just before the batch commits: `counts` with what it commits, `how` one of outcome::
    // (kRunning while more batches follow).
    void beforeCommit(const ImportResult& counts, QStringView how);
    // The batch transaction is about to be rolled back: what it recorded goes with it.
    void rolledBack();

private:
    // Lines of entries, as one row of the entries' table holds them.
    struct Part {
        QString lines;
        int entries = 0;
    };
    // Writes the batch's rows of entries, two in each statement.
    void writeParts();

    fb::Query row_;
    fb::Query entries_;
    fb::Query entryPairs_;
    std::vector<Part> parts_;  // the batch's, not yet written; the last one is being filled
    int partNumber_ = 0;
    ImportSource source_;
    const QString host_;
    qint64 id_ = 0;
    QDateTime started_;
    QStringList accounts_;  // in file order
    QSet<QString> accountSet_;
    QString lastAg_, lastConta_;
    QDate first_;
    QDate last_;
    bool rowWritten_ = false;
    // What the row says, once written.
    QString writtenHow_;
    int writtenCounts_[3] = {};
};

// One stored entry as a line of the entries' table, and back; nothing for a line this module did
// not write.
QString recordedEntryLine(const StatementEntry& entry, int occurrence);
std::optional<std::pair<StatementEntry, int>> parseRecordedEntry(const QString& line);

// One import as the history holds it.
struct ImportRecord {
    qint64 id = 0;
    QString fileName;
    qint64 size = 0;
    QString format;
    QString user;
    QString host;
    QDateTime started;
    QDateTime ended;
    int stored = 0;  // the entries recorded: what it stored, however it ended
    int duplicates = 0;
    int balances = 0;
    int cleanupVisanet = 0;
    int cleanupCobranca = 0;
    QString accounts;
    QDate firstDate;
    QDate lastDate;
    QString outcome;
    int removed = 0;  // by its undo
    QString undoneBy;
    QDateTime undoneAt;
};

// Every import, newest first, read fresh on the general query.
std::vector<ImportRecord> listImports(fb::Query& general);
// The newest import of a file with this content that ended as done; nothing when there is none.
std::optional<ImportRecord> lastDoneImport(fb::Query& general, const QString& sha256);

// "Este arquivo já foi importado em 23/12/2026 às 10:42 por CAIXA (7 lançamentos gravados).
// Importar mesmo assim?"
QString sameFileQuestion(const ImportRecord& earlier);
// The outcome in the clerk's words ("Concluída", ...).
QString outcomeText(const QString& outcome);

}  // namespace importer
