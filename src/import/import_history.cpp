// The history's statements are prepared once per import and bound per entry and per batch.
#include "import/import_history.h"

#include "firebird/database.h"
#include "firebird/text_codec.h"
#include "firebird/transaction.h"
#include "import/regular_file.h"
#include "import/statement_entry.h"
#include "platform/app_error.h"
#include "platform/formatting.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

namespace importer {
namespace {

// The columns of CONTAS hold at most this much; a file of many accounts lists the first ones.
constexpr int kAccountsWidth = 1000;
// LANCAMENTOS holds this many characters; a batch of long lines takes more than one row.
constexpr int kPartWidth = 8000;

QString joinedAccounts(const QStringList& accounts) {
    QString text = accounts.join(QStringLiteral(", "));
    // Three characters are kept back for the dots: 997 + 3 = 1000. The cut goes by characters, so
    // the last account listed may be incomplete.
    if (text.size() > kAccountsWidth) text = text.left(kAccountsWidth - 3) + QStringLiteral("...");
    return text;
}

// The order matters to the SELECT list alone, because readRecord() fetches by name. SHA256 is not
// among them: lastDoneImport() filters by it without reading it.
const QStringList kRecordColumns{QStringLiteral("ID"),
                                 QStringLiteral("ARQUIVO"),
                                 QStringLiteral("TAMANHO"),
                                 QStringLiteral("FORMATO"),
                                 QStringLiteral("USUARIO"),
                                 QStringLiteral("ESTACAO"),
                                 QStringLiteral("INICIO"),
                                 QStringLiteral("FIM"),
                                 QStringLiteral("GRAVADOS"),
                                 QStringLiteral("DUPLICADOS"),
                                 QStringLiteral("SALDOS"),
                                 QStringLiteral("LIMPEZA_VISANET"),
                                 QStringLiteral("LIMPEZA_COBRANCA"),
                                 QStringLiteral("CONTAS"),
                                 QStringLiteral("DATA_INICIAL"),
                                 QStringLiteral("DATA_FINAL"),
                                 QStringLiteral("SITUACAO"),
                                 QStringLiteral("REMOVIDOS"),
                                 QStringLiteral("DESFEITA_POR"),
                                 QStringLiteral("DESFEITA_EM")};

// Reads the row the query stands on, without moving it. A NULL moment or day becomes an invalid
// QDateTime or QDate, so callers test isValid(). TAMANHO is read without the cast to int that the
// counts get.
ImportRecord readRecord(const fb::Query& row) {
    const auto text = [&row](const char* column) {
        return row.field(QString::fromLatin1(column)).asString().trimmed();
    };
    const auto number = [&row](const char* column) { return int(row.field(QString::fromLatin1(column)).asInteger()); };
    const auto moment = [&row](const char* column) {
        const fb::Field field = row.field(QString::fromLatin1(column));
        return field.isNull() ? QDateTime() : field.asDateTime();
    };
    const auto day = [&row](const char* column) {
        const fb::Field field = row.field(QString::fromLatin1(column));
        return field.isNull() ? QDate() : field.asDate();
    };
    ImportRecord record;
    record.id = row.field(QStringLiteral("ID")).asInteger();
    record.fileName = text("ARQUIVO");
    record.size = row.field(QStringLiteral("TAMANHO")).asInteger();
    record.format = text("FORMATO");
    record.user = text("USUARIO");
    record.host = text("ESTACAO");
    record.started = moment("INICIO");
    record.ended = moment("FIM");
    record.stored = number("GRAVADOS");
    record.duplicates = number("DUPLICADOS");
    record.balances = number("SALDOS");
    record.cleanupVisanet = number("LIMPEZA_VISANET");
    record.cleanupCobranca = number("LIMPEZA_COBRANCA");
    record.accounts = text("CONTAS");
    record.firstDate = day("DATA_INICIAL");
    record.lastDate = day("DATA_FINAL");
    record.outcome = text("SITUACAO");
    record.removed = number("REMOVIDOS");
    record.undoneBy = text("DESFEITA_POR");
    record.undoneAt = moment("DESFEITA_EM");
    return record;
}

// GRAVADOS of an import cut off between batches is its first batch's: its entries count.
QString selectRecords() {
    QStringList columns = kRecordColumns;
    // The alias keeps the column's name, so readRecord() finds the sum where it would find the
    // stored figure. COALESCE gives 0 for an import that has no entry rows.
    columns.replace(
        columns.indexOf(QStringLiteral("GRAVADOS")),
        QStringLiteral(
            "(SELECT COALESCE(SUM(QTD), 0) FROM EXTRATO_IMPORTACAO_LANCAMENTOS L WHERE L.IMPORTACAO = I.ID) AS GRAVADOS"));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM EXTRATO_IMPORTACOES I");
}

}  // namespace

// The SHA-256 is taken over the raw bytes, so the same content under another file name gives the
// same hash, which is what lastDoneImport() searches for. A read error throws rather than return
// the hash of part of a file.
ImportSource describeSource(const QString& path, bool ofx, const ReadingProgress& progress) {
    const std::unique_ptr<QFile> file = openRegularFile(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString name = QFileInfo(path).fileName();
    // A chunk at a time, the window answering between chunks; a file of one chunk goes by
    // unreported, as the encoding scan does.
    constexpr qint64 kChunkBytes = 256 * 1024;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    const qint64 total = file->size();
    qint64 done = 0;
    for (;;) {
        const qint64 read = file->read(chunk.data(), kChunkBytes);
        if (read < 0) throw platform::AppError(QStringLiteral("Não foi possível ler o arquivo %1.").arg(name));
        if (read == 0) break;
        // The chunk buffer starts uninitialised and a read may fill just part of it, so no more
        // than the `read` bytes go into the hash.
        hash.addData(QByteArrayView(chunk.constData(), read));
        done += read;
        // A file of 600 KB is read as 256, 256 and 88 KB: it reports at 256 and 512 KB, and the
        // last chunk, which reaches the total, reports nothing.
        if (done < total) reportReading(progress, done, total, name);
    }
    return {name, file->size(), QString::fromLatin1(hash.result().toHex()),
            ofx ? QStringLiteral("OFX") : QStringLiteral("BBT")};
}

// A file or host name the attachment's character set cannot hold would refuse the whole import:
// those characters become "?" in the history.
QString storable(const fb::TextCodec& codec, QString text, int width) {
    // Replacement comes before the cut because it can shorten the text: a string of more than one
    // QChar becomes a single "?". Cutting first could drop characters that would have fitted.
    for (const QString& unheld : codec.unrepresentable(text)) text.replace(unheld, QStringLiteral("?"));
    return text.left(width);
}

ImportRecorder::ImportRecorder(fb::Database& database, fb::Transaction& batch, ImportSource source)
    : row_(database, batch), entries_(database, batch), entryPairs_(database, batch), source_(std::move(source)),
      host_(storable(database.codec(), QSysInfo::machineHostName(), 255)) {
    source_.fileName = storable(database.codec(), source_.fileName, 255);
    {
        // The id comes from a transaction of its own, rolled back at once. Firebird sequences
        // stand outside transaction control, so the number stays taken and no other import gets
        // it; an import that writes nothing leaves a gap. The start time is the server's clock,
        // the same one that later fills FIM.
        fb::Transaction own(database);
        own.start();
        fb::Query query(database, own);
        std::tie(id_, started_) = store::readStatement(
            query,
            {QStringLiteral(
                "SELECT NEXT VALUE FOR EXTRATO_IMPORTACOES_SEQ AS ID, CURRENT_TIMESTAMP AS AGORA FROM RDB$DATABASE")},
            {}, [](fb::Query& row) {
                return std::pair{row.field(QStringLiteral("ID")).asInteger(),
                                 row.field(QStringLiteral("AGORA")).asDateTime()};
            });
        own.rollback();
    }
    // One statement serves both the first write and the later ones: it inserts when the ID is
    // absent, even after a rollback undid an earlier write, and otherwise overwrites. The LIMPEZA
    // columns, REMOVIDOS and the DESFEITA columns are left out, so rewriting the row does not
    // disturb them.
    row_.setSql(
        {QStringLiteral("UPDATE OR INSERT INTO EXTRATO_IMPORTACOES (ID, ARQUIVO, TAMANHO, SHA256, FORMATO, USUARIO,"),
         QStringLiteral(
             "  ESTACAO, INICIO, FIM, GRAVADOS, DUPLICADOS, SALDOS, CONTAS, DATA_INICIAL, DATA_FINAL, SITUACAO)"),
         QStringLiteral("VALUES (:XID, :XARQUIVO, :XTAMANHO, :XSHA256, :XFORMATO, CURRENT_USER, :XESTACAO, :XINICIO,"),
         QStringLiteral(
             "  CURRENT_TIMESTAMP, :XGRAVADOS, :XDUPLICADOS, :XSALDOS, :XCONTAS, :XDATA_INICIAL, :XDATA_FINAL,"),
         QStringLiteral("  :XSITUACAO)"), QStringLiteral("MATCHING (ID)")});
    entries_.setSql({QStringLiteral("INSERT INTO EXTRATO_IMPORTACAO_LANCAMENTOS (IMPORTACAO, PARTE, QTD, LANCAMENTOS)"),
                     QStringLiteral("VALUES (:XID, :XPARTE, :XQTD, :XLANCAMENTOS)")});
    // A batch of 100 lines with long texts takes two rows: one round trip for both.
    const QString typedRow = QStringLiteral(
        "SELECT CAST(:XID AS BIGINT), CAST(:XPARTE%1 AS INTEGER), CAST(:XQTD%1 AS INTEGER),"
        " CAST(:XLANCAMENTOS%1 AS TYPE OF COLUMN EXTRATO_IMPORTACAO_LANCAMENTOS.LANCAMENTOS) FROM RDB$DATABASE");
    // The casts are needed because a parameter in a SELECT list has no column to take its type
    // from. XID has the same name in both halves and is bound once, while the other parameters
    // carry the suffix 1 or 2.
    entryPairs_.setSql(
        {QStringLiteral("INSERT INTO EXTRATO_IMPORTACAO_LANCAMENTOS (IMPORTACAO, PARTE, QTD, LANCAMENTOS)"),
         typedRow.arg(1), QStringLiteral("UNION ALL"), typedRow.arg(2)});
}

void ImportRecorder::seen(const StatementEntry& entry) {
    // Lines of one account come in runs: its key is made only where the account changes.
    if (entry.ag != lastAg_ || entry.conta != lastConta_) {
        lastAg_ = entry.ag;
        lastConta_ = entry.conta;
        const QString account = QStringLiteral("%1 - %2").arg(entry.ag.trimmed(), entry.conta.trimmed());
        // An account that comes back after another one is found in the set and not listed twice;
        // the list itself keeps the order of first appearance.
        if (!accountSet_.contains(account)) {
            accountSet_.insert(account);
            accounts_ << account;
        }
    }
    // An invalid date means nothing seen yet. Both ends are compared for each entry, so the file
    // need not be in date order.
    if (!first_.isValid() || entry.data < first_) first_ = entry.data;
    if (!last_.isValid() || entry.data > last_) last_ = entry.data;
}

void ImportRecorder::stored(const StatementEntry& entry, int occurrence) {
    const QString line = recordedEntryLine(entry, occurrence);
    // The extra 1 is the line break that will join the new line to the part. With 7900 characters
    // held, a line of 99 makes exactly 8000 and stays; one of 100 opens a new part.
    if (parts_.empty() || parts_.back().lines.size() + 1 + line.size() > kPartWidth) parts_.emplace_back();
    Part& part = parts_.back();
    if (part.entries > 0) part.lines += u'\n';
    part.lines += line;
    ++part.entries;
}

// Writes the waiting parts two at a time, and an odd last one alone: three parts take one paired
// insert and one single. The part number runs on from batch to batch, so PARTE keeps the order in
// which the entries were stored.
void ImportRecorder::writeParts() {
    const auto bound = [this](const Part& part, const QString& suffix) {
        return store::SqlBindings{{QStringLiteral("XPARTE") + suffix, ++partNumber_},
                                  {QStringLiteral("XQTD") + suffix, part.entries},
                                  {QStringLiteral("XLANCAMENTOS") + suffix, part.lines}};
    };
    for (size_t i = 0; i < parts_.size(); i += 2) {
        const store::SqlBindings id{{QStringLiteral("XID"), id_}};
        if (i + 1 < parts_.size()) {
            // Numbered in order: the operands of + are not.
            store::SqlBindings bindings = id + bound(parts_[i], QStringLiteral("1"));
            bindings += bound(parts_[i + 1], QStringLiteral("2"));
            store::setStatement(entryPairs_, entryPairs_.sql(), bindings);
            entryPairs_.execSql();
        } else {
            store::setStatement(entries_, entries_.sql(), id + bound(parts_[i], QString()));
            entries_.execSql();
        }
    }
    parts_.clear();
}

// Tells whether a commit would have something to write to the history. While the import runs, a
// batch that stored nothing is no news once the row exists, even if its duplicate count grew. At
// the end, a changed outcome or count is: going from running to done is enough, while repeating
// the same outcome with the same counts is not.
bool ImportRecorder::hasNews(const ImportResult& counts, QStringView how) const {
    if (!parts_.empty() || !rowWritten_) return true;
    if (how == outcome::kRunning) return false;
    return how != writtenHow_ || writtenCounts_[0] != counts.stored || writtenCounts_[1] != counts.duplicates ||
           writtenCounts_[2] != counts.balances;
}

// Runs before the batch's commit, on statements that belong to the batch transaction, so the
// history and the entries it describes are committed or rolled back together.
void ImportRecorder::beforeCommit(const ImportResult& counts, QStringView how) {
    // Entries of the batch alone leave the row as the first batch wrote it.
    const bool row = !rowWritten_ || (how != outcome::kRunning && hasNews(counts, how));
    writeParts();
    if (!row) return;
    // The whole row is bound again at each write, with the accounts and dates gathered by seen()
    // up to now. When no date was seen an empty value is bound, never an invalid date.
    store::setStatement(row_, row_.sql(),
                        {{QStringLiteral("XID"), id_},
                         {QStringLiteral("XARQUIVO"), source_.fileName},
                         {QStringLiteral("XTAMANHO"), source_.size},
                         {QStringLiteral("XSHA256"), source_.sha256},
                         {QStringLiteral("XFORMATO"), source_.format},
                         {QStringLiteral("XESTACAO"), host_},
                         {QStringLiteral("XINICIO"), started_},
                         {QStringLiteral("XGRAVADOS"), counts.stored},
                         {QStringLiteral("XDUPLICADOS"), counts.duplicates},
                         {QStringLiteral("XSALDOS"), counts.balances},
                         {QStringLiteral("XCONTAS"), joinedAccounts(accounts_)},
                         {QStringLiteral("XDATA_INICIAL"), first_.isValid() ? QVariant(first_) : QVariant()},
                         {QStringLiteral("XDATA_FINAL"), last_.isValid() ? QVariant(last_) : QVariant()},
                         {QStringLiteral("XSITUACAO"), how.toString()}});
    row_.execSql();
    // A failed commit ends the import: no later batch relies on this row.
    rowWritten_ = true;
    // Kept for hasNews(), which compares the next outcome and counts with what this row holds.
    writtenHow_ = how.toString();
    writtenCounts_[0] = counts.stored;
    writtenCounts_[1] = counts.duplicates;
    writtenCounts_[2] = counts.balances;
}

// Drops the entries waiting to be written, whose rows were undone with the batch, and closes the
// statements bound to that transaction. The accounts, the dates and the part number stay, so a
// later write still describes all that was seen and does not reuse a part number.
void ImportRecorder::rolledBack() {
    parts_.clear();
    row_.close();
    entries_.close();
    entryPairs_.close();
}

namespace {

// Appends `text` with "%", tabs and line breaks written as %25, %09, %0A and %0D.
void appendEscaped(QString& line, const QString& text) {
    // Tabs separate the fields of a recorded line and line breaks separate the lines of a part, so
    // neither may appear inside a text. "%" is escaped as well, or a text that really contains
    // "%09" would be read back as a tab.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'%':
            line += QLatin1String("%25");
            break;
        case u'\t':
            line += QLatin1String("%09");
            break;
        case u'\n':
            line += QLatin1String("%0A");
            break;
        case u'\r':
            line += QLatin1String("%0D");
            break;
        default:
            line += c;
        }
    }
}

}  // namespace

// Produces nine fields with eight tabs, in the order parseRecordedEntry() takes them by index; a
// change here needs the same change there, and lines already stored keep the old layout.
QString recordedEntryLine(const StatementEntry& entry, int occurrence) {
    QString line;
    line.reserve(128);
    line += QString::number(occurrence);
    line += u'\t';
    line += entry.data.toString(Qt::ISODate);
    for (const QString* text : {&entry.ag, &entry.conta, &entry.ago, &entry.documento, &entry.historico}) {
        line += u'\t';
        appendEscaped(line, *text);
    }
    line += u'\t';
    line += QString::number(entry.valor, 'g', QLocale::FloatingPointShortest);
    line += u'\t';
    appendEscaped(line, entry.situacao);
    return line;
}

std::optional<std::pair<StatementEntry, int>> parseRecordedEntry(const QString& line) {
    const QStringList fields = line.split(u'\t');
    // split() keeps empty fields, so an entry with blank texts still gives nine.
    if (fields.size() != 9) return std::nullopt;
    const auto unescaped = [](const QString& text) {
        // "%25" must be undone last. The text "%0A" is stored as "%250A", which matches none of
        // the first three and ends as "%0A"; undoing "%25" first would turn it into a line break.
        return QString(text)
            .replace(QStringLiteral("%0D"), QStringLiteral("\r"))
            .replace(QStringLiteral("%0A"), QStringLiteral("\n"))
            .replace(QStringLiteral("%09"), QStringLiteral("\t"))
            .replace(QStringLiteral("%25"), QStringLiteral("%"));
    };
    bool numbers = true;
    bool ok = false;
    const int occurrence = fields[0].toInt(&ok);
    // Each conversion overwrites `ok`, so `numbers` gathers the results of both.
    numbers = numbers && ok;
    StatementEntry entry;
    entry.data = QDate::fromString(fields[1], Qt::ISODate);
    entry.ag = unescaped(fields[2]);
    entry.conta = unescaped(fields[3]);
    entry.ago = unescaped(fields[4]);
    entry.documento = unescaped(fields[5]);
    entry.historico = unescaped(fields[6]);
    entry.valor = fields[7].toDouble(&ok);
    numbers = numbers && ok;
    entry.situacao = unescaped(fields[8]);
    if (!numbers || !entry.data.isValid()) return std::nullopt;
    return std::pair{entry, occurrence};
}

std::vector<ImportRecord> listImports(fb::Query& general) {
    return store::readFresh(general, {selectRecords(), QStringLiteral("ORDER BY ID DESC")}, {}, [](fb::Query& rows) {
        std::vector<ImportRecord> records;
        // The loop starts at the current row without calling first(), so it relies on the query
        // being handed over already on its first row.
        for (; !rows.eof(); rows.next()) records.push_back(readRecord(rows));
        return records;
    });
}

// Looks for the newest import of the same content that ran to its end. Stopped, failed and undone
// ones do not match, so importing such a file again finds no earlier record unless another import
// of it is still marked done.
std::optional<ImportRecord> lastDoneImport(fb::Query& general, const QString& sha256) {
    return store::readFresh(
        general,
        {selectRecords(), QStringLiteral("WHERE (SHA256 = :XSHA256) AND (SITUACAO = :XSITUACAO)"),
         QStringLiteral("ORDER BY ID DESC ROWS 1")},
        {{QStringLiteral("XSHA256"), sha256}, {QStringLiteral("XSITUACAO"), outcome::kDone.toString()}},
        [](fb::Query& rows) -> std::optional<ImportRecord> {
            if (!rows.first()) return std::nullopt;
            return readRecord(rows);
        });
}

QString sameFileQuestion(const ImportRecord& earlier) {
    // The five values go in through a single arg() call, which replaces all the markers in one
    // pass; a "%1" inside a user name is therefore not taken for a marker.
    return QStringLiteral("Este arquivo já foi importado em %1 às %2 por %3 (%4 %5). Importar mesmo assim?")
        .arg(platform::formatShortDate(earlier.started.date()),
             earlier.started.time().toString(QStringLiteral("HH:mm")), earlier.user, QString::number(earlier.stored),
             earlier.stored == 1 ? QStringLiteral("lançamento gravado") : QStringLiteral("lançamentos gravados"));
}

QString outcomeText(const QString& outcome) {
    if (outcome == outcome::kDone) return QStringLiteral("Concluída");
    if (outcome == outcome::kStopped) return QStringLiteral("Interrompida");
    if (outcome == outcome::kFailed) return QStringLiteral("Falhou");
    if (outcome == outcome::kUndone) return QStringLiteral("Desfeita");
    // The running outcome ends up here too: an import still in progress and one cut off between
    // batches leave the same value in the row.
    return QStringLiteral("Não terminou");
}

}  // namespace importer
