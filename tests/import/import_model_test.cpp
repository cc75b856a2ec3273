// The real import against the reference model, on generated files: accounts interleaved, equal
// lines, joined and overlapping exports, balance lines, files cut or refused at a line, rows
// stored beforehand, FITIDs banks did not make unique, with and without the FITID table. The
// stored rows must be the model's, and importing the file again must store nothing.
//
// A fixed set of seeds runs with the tests; EXTRATOS_MODEL_SEEDS=N runs seeds 1 to N (scripts/fuzz
// runs many), EXTRATOS_MODEL_SEED=S only seed S.
#include "import_model.h"
#include "bank_file.h"
#include "qstring_printer.h"
#include "temp_database.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/bbt_reader.h"
#include "import/statement_import.h"
#include "import/statement_reader.h"
#include "platform/app_error.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace importmodel {

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "{stored " << o.stored << ", duplicates " << o.duplicates << ", balances " << o.balances
         << ", ignored FITIDs " << o.ignoredFitids << ", failed at " << (o.failedAtLine ? *o.failedAtLine : 0) << '}';
}

}  // namespace importmodel

namespace {

using importer::StatementEntry;
using importmodel::Line;
using importmodel::Outcome;

constexpr int kDefaultSeeds = 150;

// The lines of an OFX statement as its reader yields them: each with its FITID.
class LineReader : public importer::StatementReader {
public:
    explicit LineReader(const std::vector<Line>& lines) : lines_(lines) {}
    QString sourceName() const override { return QStringLiteral("gerado.ofx"); }
    int lineCount() const override { return int(lines_.size()); }
    std::optional<importer::StatementItem> next() override {
        if (next_ >= lines_.size()) return std::nullopt;
        const Line& line = lines_[next_++];
        if (line.kind == Line::Kind::Bad) throw platform::ConversionError(QStringLiteral("valor inválido"));
        return importer::StatementItem{line.kind == Line::Kind::Balance ? importer::StatementItem::Kind::Balance
                                                                        : importer::StatementItem::Kind::Entry,
                                       line.entry, line.fitid};
    }

private:
    const std::vector<Line>& lines_;
    size_t next_ = 0;
};

// The ".bbt" line of a generated line; a bad line has too few fields, or a history with a letter
// past the column (which the database layer refuses).
QString bankText(const Line& line, bool letterPastWidth) {
    if (line.kind == Line::Kind::Bad)
        return letterPastWidth
                   ? testsupport::bankLine({.historico = QStringLiteral("TARIFA") + QString(30, u' ') + u'X'})
                   : QStringLiteral("0001;12345-6;x");
    const StatementEntry& e = line.entry;
    return testsupport::bankLine({.documento = e.documento,
                                  .historico = e.historico,
                                  .cents = qRound64(e.valor * 100),
                                  .situacao = e.situacao,
                                  .data = e.data,
                                  .ago = e.ago,
                                  .ag = e.ag,
                                  .conta = e.conta});
}

// One database as the import sees it, on a connection kept for the whole test.
class Store {
public:
    explicit Store(bool fitidTable) : fitidTable_(fitidTable) {
        if (!fitidTable) db.exec(QStringLiteral("DROP TABLE EXTRATO_OFX_FITID"));
        // Thousands of small commits: without forced writes they take the engine's time, not the disk's.
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                   QStringLiteral("-write"), QStringLiteral("async"), db.path()});
        db.connect(database);
        insert.setSql(importer::entryInsertSql());
    }

    void clear() {
        run(QStringLiteral("DELETE FROM EXTRATOS"));
        if (fitidTable_) run(QStringLiteral("DELETE FROM EXTRATO_OFX_FITID"));
    }
    void preStore(const StatementEntry& e) {
        fb::Transaction transaction(database);
        transaction.start();
        fb::Query query(database, transaction);
        query.setSql(importer::entryInsertSql());
        const std::pair<const char*, QVariant> values[] = {{"XDATA", e.data},
                                                           {"XAGO", e.ago},
                                                           {"XDOCUMENTO", e.documento},
                                                           {"XHISTORICO", e.historico},
                                                           {"XVALOR", e.valor},
                                                           {"XSITUACAO", e.situacao},
                                                           {"XAG", e.ag},
                                                           {"XCONTA", e.conta}};
        for (const auto& [name, value] : values) query.setParam(QString::fromLatin1(name), value);
        query.execSql();
        transaction.commit();
    }

    Outcome import(const std::vector<Line>& lines, bool asBbt, bool letterPastWidth,
                   const importer::BatchLimits& limits) {
        importer::ImportTarget target{transaction, insert};
        Outcome outcome;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        std::unique_ptr<importer::StatementReader> reader;
        if (asBbt) {
            QStringList texts;
            for (const Line& line : lines) texts << bankText(line, letterPastWidth);
            bytes = testsupport::bankFileBytes(texts);
            buffer.open(QIODevice::ReadOnly);
            reader = std::make_unique<importer::BbtReader>(buffer, QStringLiteral("gerado.bbt"));
        } else {
            reader = std::make_unique<LineReader>(lines);
        }
        try {
            const importer::ImportResult result = importer::importStatement(*reader, target, {}, limits);
            outcome.stored = result.stored;
            outcome.duplicates = result.duplicates;
            outcome.balances = result.balances;
            outcome.ignoredFitids = result.ignoredFitids;
            // Whatever the batches went through, the accounts' spans count what was committed.
            int spanned = 0;
            for (const auto& [account, span] : result.storedByAccount) spanned += span.entries;
            EXPECT_EQ(spanned, result.stored);
        } catch (const importer::ImportLineError& error) {
            static const QRegularExpression at(QStringLiteral("^Linha (\\d+) de "));
            outcome.failedAtLine = at.match(error.message()).captured(1).toInt();
            // What stayed is counted by the rows; the model counts none of the rest.
            outcome.stored = -1;
        }
        return outcome;
    }

    QStringList rows() {
        fb::Transaction reading(database);
        reading.start();
        fb::Query query(database, reading);
        query.setSql(
            {QStringLiteral("SELECT AG, CONTA, DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO FROM EXTRATOS")});
        query.open();
        QStringList texts;
        for (bool more = query.first(); more; more = query.next()) {
            QStringList row;
            for (const char* column : {"AG", "CONTA"}) row << query.field(QString::fromLatin1(column)).asString();
            row << query.field(QStringLiteral("DATA")).asDate().toString(Qt::ISODate);
            for (const char* column : {"AGO", "DOCUMENTO", "HISTORICO"})
                row << query.field(QString::fromLatin1(column)).asString();
            row << QString::number(query.field(QStringLiteral("VALOR")).asDouble(), 'f', 2)
                << query.field(QStringLiteral("SITUACAO")).asString();
            texts << row.join(u'|');
        }
        texts.sort();
        return texts;
    }

private:
    void run(const QString& sql) {
        fb::Transaction transaction(database);
        transaction.start();
        fb::Query query(database, transaction);
        query.setSql({sql});
        query.execSql();
        transaction.commit();
    }

    testsupport::TempDatabase db;
    fb::Database database;
    bool fitidTable_ = true;

public:
    fb::Transaction transaction{database};
    fb::Query insert{database, transaction};
};

// What one seed makes: the bank's history of a few days, and files exported from it.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {
        static const std::pair<const char*, const char*> kAccounts[] = {
            {"0001", "12345-6"}, {"0002", "777-0"}, {"0003              ", "55"}, {"0001", "12345-6   "}};
        const int accounts = pick(1, 3);
        for (int i = 0; i < accounts; ++i) {
            const auto& [ag, conta] = kAccounts[pick(0, 3)];
            accounts_.push_back({QString::fromLatin1(ag), QString::fromLatin1(conta)});
        }
        // A few kinds of entry per file, so that equal lines come often.
        static const char* const kHistories[] = {
            "TARIFA",  "TARIFA PACOTE", "TARIFA  ", "DEPOSITO", "TARIFA                                        ",
            "Cobrança"};
        static const char* const kDocuments[] = {"1", "9", "9                              ", "778899"};
        static const qint64 kCents[] = {1500, 38, 120000};
        static const char* const kSituations[] = {"D", "C", "*"};
        static const char* const kOrigins[] = {"0000", "0101"};
        const int kinds = pick(2, 6);
        for (int i = 0; i < kinds; ++i) {
            StatementEntry kind;
            kind.historico = QString::fromUtf8(kHistories[pick(0, 5)]);
            kind.documento = QString::fromLatin1(kDocuments[pick(0, 3)]);
            kind.valor = double(kCents[pick(0, 2)]) / 100.0;
            kind.situacao = QString::fromLatin1(kSituations[pick(0, 2)]);
            kind.ago = QString::fromLatin1(kOrigins[pick(0, 1)]);
            kinds_.push_back(kind);
        }
        // The bank's lines of each day, accounts interleaved, with the FITIDs it gives them.
        const int days = pick(1, 4);
        for (int day = 0; day < days; ++day) {
            std::vector<Line> lines;
            const int count = pick(0, 7);
            for (int i = 0; i < count; ++i) {
                Line line;
                const auto& [ag, conta] = accounts_[size_t(pick(0, int(accounts_.size()) - 1))];
                line.entry = kinds_[size_t(pick(0, int(kinds_.size()) - 1))];
                line.entry.ag = ag;
                line.entry.conta = conta;
                line.entry.data = QDate(2024, 3, 10).addDays(day);
                if (pick(1, 10) == 1) {
                    line.kind = Line::Kind::Balance;
                    line.entry.historico =
                        pick(0, 1) ? QStringLiteral("Saldo Anterior") : QStringLiteral("  S A L D O  ");
                }
                line.fitid = fitidFor(line.entry);
                lines.push_back(line);
            }
            history_.push_back(lines);
        }
    }

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    int days() const { return int(history_.size()); }

    // The lines of days [from, to], as one export holds them.
    std::vector<Line> exportOf(int from, int to) const {
        std::vector<Line> lines;
        for (int day = from; day <= to; ++day)
            lines.insert(lines.end(), history_[size_t(day)].begin(), history_[size_t(day)].end());
        return lines;
    }

    // One export, or two joined: the second may overlap the first, begin where it ended, or
    // repeat it whole.
    std::vector<Line> file() {
        const int last = days() - 1;
        const int firstEnd = pick(0, last);
        std::vector<Line> lines = exportOf(pick(0, firstEnd), firstEnd);
        if (pick(0, 1)) {
            const std::vector<Line> more = exportOf(pick(0, last), last);
            lines.insert(lines.end(), more.begin(), more.end());
        }
        return lines;
    }

    // Rows some other import stored: entries of the history, some twice.
    std::vector<StatementEntry> preStored() {
        std::vector<StatementEntry> rows;
        for (const std::vector<Line>& day : history_)
            for (const Line& line : day)
                if (line.kind == Line::Kind::Entry && pick(1, 4) == 1)
                    rows.insert(rows.end(), size_t(pick(1, 2)), line.entry);
        return rows;
    }

    // An earlier statement of the same transactions as the bank wrote it before: some memos
    // reworded, some amounts of a restarted numbering.
    std::vector<Line> earlierWording() {
        std::vector<Line> lines = exportOf(0, days() - 1);
        for (Line& line : lines) {
            if (pick(1, 3) == 1) line.entry.historico = QStringLiteral("TED RECEBIDA");
            if (pick(1, 6) == 1) line.entry.valor += 1;
        }
        return lines;
    }

private:
    // Mostly unique ids, but as banks write them too: "0", zeros, none, or the date and amount.
    QString fitidFor(const StatementEntry& entry) {
        switch (pick(1, 10)) {
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("000000");
        case 3:
            return {};
        case 4:
        case 5:
            return entry.data.toString(QStringLiteral("yyyyMMdd")) + (entry.situacao == u"D" ? u'1' : u'2') +
                   QString::number(qRound64(entry.valor * 100));
        default:
            return QStringLiteral("T%1").arg(++nextId_);
        }
    }

    std::mt19937 random_;
    std::vector<std::pair<QString, QString>> accounts_;
    std::vector<StatementEntry> kinds_;
    std::vector<std::vector<Line>> history_;
    int nextId_ = 0;
};

std::string describe(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines)
        text += (line.kind == Line::Kind::Bad ? QStringLiteral("<bad>") : bankText(line, false) + u' ' + line.fitid)
                    .toStdString() +
                '\n';
    return text;
}

// The real import and the model side by side on one database.
struct Pair {
    Store store;
    importmodel::Model model;
    explicit Pair(bool fitidTable) : store(fitidTable), model(fitidTable) {}

    // False when they differ.
    bool import(const std::vector<Line>& lines, bool asBbt, bool letterPastWidth, const importer::BatchLimits& limits) {
        Outcome expected = model.import(lines);
        if (expected.failedAtLine) expected = Outcome{-1, 0, 0, 0, expected.failedAtLine};
        const Outcome got = store.import(lines, asBbt, letterPastWidth, limits);
        EXPECT_EQ(got, expected) << describe(lines);
        EXPECT_EQ(store.rows(), model.rows()) << describe(lines);
        return got == expected && !testing::Test::HasFailure();
    }
};

std::vector<unsigned> seeds() {
    if (qEnvironmentVariableIsSet("EXTRATOS_MODEL_SEED")) return {qEnvironmentVariable("EXTRATOS_MODEL_SEED").toUInt()};
    const int count = qEnvironmentVariableIsSet("EXTRATOS_MODEL_SEEDS")
                          ? qEnvironmentVariableIntValue("EXTRATOS_MODEL_SEEDS")
                          : kDefaultSeeds;
    std::vector<unsigned> all;
    for (int seed = 1; seed <= count; ++seed) all.push_back(unsigned(seed));
    return all;
}

TEST(ImportModel, TheRealImportStoresWhatTheModelStoresAndASecondImportNothing) {
    Pair withTable(true);
    Pair withoutTable(false);
    for (const unsigned seed : seeds()) {
        SCOPED_TRACE(testing::Message() << "EXTRATOS_MODEL_SEED=" << seed);
        Generator generate(seed);
        // ".bbt" files for a third of the seeds, OFX transactions with FITIDs for the others.
        const bool asBbt = seed % 3 == 0;
        const importer::BatchLimits limits{generate.pick(1, 7), 1000000};
        std::vector<Line> file = generate.file();
        // A ".bbt" line has no bank id.
        if (asBbt)
            for (Line& line : file) line.fitid.clear();
        const std::vector<StatementEntry> before = generate.preStored();
        const bool reworded = !asBbt && generate.pick(1, 4) == 1;
        const std::vector<Line> earlier = reworded ? generate.earlierWording() : std::vector<Line>{};

        // The file cut at a line, or refused at a line, first; then whole; then again.
        std::vector<Line> cut;
        const int cutAt = generate.pick(0, int(file.size()));
        const int how = generate.pick(0, 2);  // 0 none, 1 cut, 2 a bad line there
        if (how > 0) cut.assign(file.begin(), file.begin() + cutAt);
        if (how == 2) cut.push_back(Line{Line::Kind::Bad});
        const bool letterPastWidth = generate.pick(0, 1);

        for (Pair* pair : {&withTable, &withoutTable}) {
            if (asBbt && pair == &withoutTable) continue;
            SCOPED_TRACE(pair == &withTable ? "with the FITID table" : "without the FITID table");
            pair->store.clear();
            pair->model = importmodel::Model(pair == &withTable);
            for (const StatementEntry& row : before) {
                pair->store.preStore(row);
                pair->model.preStore(row);
            }
            bool same = true;
            if (!earlier.empty()) same = pair->import(earlier, asBbt, letterPastWidth, limits);
            if (same && how > 0) same = pair->import(cut, asBbt, letterPastWidth, limits);
            if (same) same = pair->import(file, asBbt, letterPastWidth, limits);
            const QStringList stored = pair->store.rows();
            if (same) same = pair->import(file, asBbt, letterPastWidth, limits);
            EXPECT_EQ(pair->store.rows(), stored) << "the second import stored something\n"
                                                  << describe(earlier) << "--\n"
                                                  << describe(file);
            if (!same) return;
        }
        // Without earlier FITIDs, the table changes nothing of what a file stores.
        if (!asBbt && !reworded) {
            EXPECT_EQ(withTable.store.rows(), withoutTable.store.rows()) << describe(file);
            if (testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace

namespace {

// Files of several full batches and a partial last one, built so that the batches' edges fall
// where the rules interact: equal fees of one account and day on both sides of an edge with
// another account's lines between them, an account whose date goes back (a joined export) in
// the next batch, rows stored beforehand, and a line the database refuses in the last batch.
std::vector<Line> acrossBatchEdges(int lineCount) {
    const auto line = [](const char* ag, const char* conta, int day, const char* historico, const QString& documento,
                         qint64 cents, const QString& fitid) {
        Line made;
        made.entry = {QString::fromLatin1(ag),         QString::fromLatin1(conta),
                      QStringLiteral("0000"),          documento,
                      QString::fromLatin1(historico),  QStringLiteral("D"),
                      QDate(2024, 3, 12).addDays(day), double(cents) / 100.0};
        made.fitid = fitid;
        return made;
    };
    std::vector<Line> lines;
    for (int i = 1; lines.size() < size_t(lineCount); ++i) {
        const bool nearEdge = i % 100 >= 95 || i % 100 <= 5;
        if (nearEdge && i % 2 == 0) {
            // The same fee again and again, its FITID the date and amount as one bank makes it.
            lines.push_back(line("0001", "12345-6", i / 200, "TARIFA PACOTE", QStringLiteral("9"), 1500,
                                 QStringLiteral("20240312-1500")));
        } else if (nearEdge) {
            lines.push_back(line("0002", "777-0", 0, "TARIFA", QStringLiteral("1"), 38, QStringLiteral("0")));
        } else {
            // Dates of the first account going forward, then back to the first day.
            lines.push_back(line("0001", "12345-6", (i / 40) % 3, "DEPOSITO", QString::number(i), 10000 + i,
                                 QStringLiteral("T%1").arg(i)));
        }
    }
    return lines;
}

TEST(ImportModel, BatchesOfTheDefaultSizeStoreWhatTheModelStoresAcrossTheirEdges) {
    const importer::BatchLimits limits{importer::BatchLimits{}.lines, 1000000};
    for (const bool asBbt : {true, false}) {
        for (const bool fitidTable : {true, false}) {
            if (asBbt && !fitidTable) continue;
            SCOPED_TRACE(asBbt ? "bbt" : fitidTable ? "OFX with the FITID table" : "OFX without the FITID table");
            Pair pair(fitidTable);
            std::vector<Line> file = acrossBatchEdges(2 * limits.lines + limits.lines / 2);
            if (asBbt)
                for (Line& line : file) line.fitid.clear();
            // Two of the equal fees were stored before: the first batch meets them.
            for (int i = 0; i < 2; ++i) {
                pair.store.preStore(file[95].entry);
                pair.model.preStore(file[95].entry);
            }
            std::vector<Line> refused = file;
            refused[size_t(refused.size() - 3)].kind = Line::Kind::Bad;
            ASSERT_TRUE(pair.import(refused, asBbt, true, limits)) << "refused in the last batch";
            ASSERT_TRUE(pair.import(file, asBbt, true, limits)) << "the rest of the file";
            const QStringList stored = pair.store.rows();
            ASSERT_TRUE(pair.import(file, asBbt, true, limits)) << "again, all duplicates";
            EXPECT_EQ(pair.store.rows(), stored);
        }
    }
}

}  // namespace
