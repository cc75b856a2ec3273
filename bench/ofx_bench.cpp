// The OFX import beside the ".bbt" import of the same entries, on tables that already hold
// 200,000 entries: the reader alone and the whole import, with and without the FITID table;
// embedded, or with EXTRATOS_BENCH_MODE=super on a private Super server over loopback TCP.
// `--memory N`: the reader's peak memory on a generated file of N MiB. Prints figures and ratios;
// run it by hand (see the README).
#include "bench_support.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/bbt_reader.h"
#include "import/ofx_reader.h"
#include "import/statement_import.h"
#include "platform/win1252.h"
#include "temp_database.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Every Target is filled with kStored rows before anything is imported; the two generated files
// each carry the same kTransactions entries, so entries per second and time ratios compare like
// with like.
constexpr int kStored = 200'000;
constexpr int kTransactions = 5'000;
constexpr int kReaderRuns = 5;

// Gives 2025-01-01 to 2025-10-27. The stored rows end at 2019-01-01 plus 2189 days, 2024-12-29, so
// no generated date falls on a stored one.
QDate day(int i) { return QDate(2025, 1, 1).addDays(i % 300); }
// Entry 12 gives 00000000005000012. The base of 5,000,000 keeps these numbers clear of the stored
// documents, which run from 0 to 199,999 in the same 17 digits.
QString document(int i) { return QStringLiteral("%1").arg(5'000'000 + i, 17, 10, QChar(u'0')); }
QString history(int i) { return QStringLiteral("Transferência %1").arg(i % 25); }
// The product and remainder are taken before the addition, so amounts run from 1000 to at most
// 500999 cents; entry 2 gives 1026. The cast makes the product 64-bit for the long runs of
// writeLargeOfx.
qint64 cents(int i) { return 1000 + qint64(i) * 13 % 500000; }

// The accounts C0 to C7 are those of the stored rows. Entry 1 becomes
// 0001;C1;x;02012025;x;0000;x;00000000005000001;x;Transferência 1;00000000000001013;C, the amount
// being in cents. ofxFile must derive its fields from the same helpers and the same parity of i,
// or the two imports stop being comparable.
QByteArray bbtFile() {
    QByteArray bytes;
    for (int i = 0; i < kTransactions; ++i)
        bytes += platform::toWin1252(QStringLiteral("0001;C%1;x;%2;x;0000;x;%3;x;%4;%5;%6\r\n")
                                         .arg(i % 8)
                                         .arg(day(i).toString(QStringLiteral("ddMMyyyy")), document(i), history(i))
                                         .arg(cents(i), 17, 10, QChar(u'0'))
                                         .arg(i % 2 ? QStringLiteral("C") : QStringLiteral("D")));
    return bytes;
}

// The same entries, one statement per account, in the SGML form banks send.
QByteArray ofxFile() {
    // The header declares character set 1252, so it has to agree with the conversion of the whole
    // text at the end.
    QString text = QStringLiteral(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n");
    for (int account = 0; account < 8; ++account) {
        text += QStringLiteral(
                    "<STMTTRNRS>\r\n<STMTRS>\r\n<BANKACCTFROM>\r\n<BRANCHID>0001\r\n<ACCTID>C%1\r\n</BANKACCTFROM>\r\n"
                    "<BANKTRANLIST>\r\n")
                    .arg(account);
        // Steps through the entries whose i % 8 is this account, 3, 11, 19 and so on for account
        // 3. Together the eight passes give each entry once, 625 per account, though in another
        // order than in the .bbt file.
        for (int i = account; i < kTransactions; i += 8) {
            // The sign stands for the D or C of the .bbt line: even entries are negative, odd ones
            // positive. Entry 2, 1026 cents, becomes -10.26.
            const QString amount =
                (i % 2 ? QString() : QStringLiteral("-")) + QString::number(cents(i) / 100.0, 'f', 2);
            // The FITID comes from i, not from the position within the account, so it is unique
            // across the whole file.
            text += QStringLiteral("<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>") +
                    day(i).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("100000[-3:BRT]\r\n<TRNAMT>") +
                    amount + QStringLiteral("\r\n<FITID>F") + QString::number(i) + QStringLiteral("\r\n<CHECKNUM>") +
                    document(i) + QStringLiteral("\r\n<MEMO>") + history(i) + QStringLiteral("\r\n</STMTTRN>\r\n");
        }
        text += QStringLiteral("</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n");
    }
    return platform::toWin1252(text + QStringLiteral("</BANKMSGSRSV1>\r\n</OFX>\r\n"));
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Takes the fastest run, since other load on the machine can only lengthen one. It suits work that
// can be repeated from the same state, as reading is; an import changes its tables, so main times
// those once with seconds().
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) best = std::min(best, seconds(work));
    return best;
}

// A fresh database holding the stored entries, and the window's three components over it: a
// file, or one the server made where there is one.
struct Target {
    // A null `server` means an embedded file; otherwise the database is made through the server's
    // port on the loopback address. The pointer is only used during construction.
    Target(bool fitidTable, const bench::PrivateServer* server)
        : db(server ? std::make_unique<testsupport::TempDatabase>(QStringLiteral("127.0.0.1/%1").arg(server->port()),
                                                                  QStringLiteral("SYSDBA"), server->password())
                    : std::make_unique<testsupport::TempDatabase>()) {
        db->exec(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                     "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                     "VALUES (DATE '2019-01-01' + MOD(:i, 2190), '0000', LPAD(:i, 17, '0'), 'HIST ' || MOD(:i, 40), "
                     "MOD(:i * 37, 100000) / 100.0, IIF(MOD(:i, 3) = 0, 'D', 'C'), 'NÃO', '0001', 'C' || MOD(:i, 8)); "
                     "i = i + 1; END END")
                     .arg(kStored));
        // Done before `database` connects, so the connection used by the import starts out with
        // the table already gone.
        if (!fitidTable) db->exec(QStringLiteral("DROP TABLE EXTRATO_OFX_FITID"));
        db->connect(database);
        insert.setSql(
            {QStringLiteral(
                 "INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "),
             QStringLiteral(
                 "VALUES(:XDATA, :XAGO, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO, 'NÃO', :XAG, :XCONTA)")});
    }
    // The order of the members matters: each is built from those above it, and destruction runs in
    // reverse, so the query, transaction and connection go before the temporary database they work
    // on.
    std::unique_ptr<testsupport::TempDatabase> db;
    fb::Database database;
    fb::Transaction insertTransaction{database};
    fb::Query insert{database, insertTransaction};
    importer::ImportTarget target{insertTransaction, insert};
};

// An OFX file of about `mebibytes` MiB, one account, written a transaction at a time so that
// making it does not raise the peak being measured.
qint64 writeLargeOfx(const QString& path, int mebibytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
        "<STMTRS>\r\n<BANKACCTFROM>\r\n<BRANCHID>0001\r\n<ACCTID>C1\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n");
    // The size is tested before each transaction, so the file passes the requested size by at most
    // one transaction and the closing tags. With 0 MiB the header alone ends the loop. The cast
    // keeps 2048 MiB and more from overflowing int.
    for (int i = 0; file.size() < qint64(mebibytes) * 1024 * 1024; ++i) {
        const QString amount = (i % 2 ? QString() : QStringLiteral("-")) + QString::number(cents(i) / 100.0, 'f', 2);
        file.write(
            platform::toWin1252(QStringLiteral("<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>%1[-3:BRT]\r\n<TRNAMT>%2\r\n"
                                               "<FITID>F%3\r\n<CHECKNUM>%4\r\n<MEMO>%5\r\n</STMTTRN>\r\n")
                                    .arg(day(i).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("100000"), amount)
                                    .arg(i)
                                    .arg(document(i), history(i))));
    }
    file.write(
        "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>0\r\n<DTASOF>20250101\r\n</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n"
        "</BANKMSGSRSV1>\r\n</OFX>\r\n");
    return file.size();
}

// The reader's peak resident size against the file's size: checking the file and handing out
// every transaction, as an import does.
int measureMemory(int mebibytes) {
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("grande.ofx"));
    const qint64 size = writeLargeOfx(path, mebibytes);
    // Taken after the file is written: a peak never falls, so whatever writing needed is already
    // in it and the difference shows only what the reader adds beyond that.
    const long before = bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    // The constructor is timed by itself because the check of the file happens here, before the
    // first next().
    importer::OfxReader reader(path);
    const double checked = timer.elapsed() / 1000.0;
    int transactions = 0;
    while (reader.next()) ++transactions;
    const long after = bench::peakKilobytes();
    // The timer is not restarted after the check, so the second time includes the first.
    std::printf("OFX file of %.1f MiB, %d transactions: checked in %.1f s, read in %.1f s\n", size / 1048576.0,
                transactions, checked, timer.elapsed() / 1000.0);
    std::printf("  peak resident size %ld -> %ld kB: grew by %.1f MiB, %.2fx the file's size\n", before, after,
                (after - before) / 1024.0, (after - before) * 1024.0 / double(size));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("EXTRATOS_SOURCE_DIR")) qputenv("EXTRATOS_SOURCE_DIR", EXTRATOS_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    // Leaves before the in-memory files and the databases are made, as their memory would raise
    // the peak that measureMemory starts from.
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return measureMemory(std::atoi(argv[2]));
    // Declared before `server`, whose directory lies inside it, so the server object is destroyed
    // before the directory is removed.
    QTemporaryDir work;
    const QString bbtPath = work.filePath(QStringLiteral("novo.bbt"));
    const QString ofxPath = work.filePath(QStringLiteral("novo.ofx"));
    const QByteArray bbt = bbtFile(), ofx = ofxFile();
    for (const auto& [path, bytes] : {std::pair{bbtPath, bbt}, std::pair{ofxPath, ofx}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    }

    // Reads from memory, which keeps the disk out of the figure. Each run needs a new buffer and
    // reader because the loop uses them up; building them is part of the time.
    const double bbtRead = bestOf(kReaderRuns, [&] {
        QBuffer buffer;
        buffer.setData(bbt);
        buffer.open(QIODevice::ReadOnly);
        importer::BbtReader reader(buffer, QStringLiteral("novo.bbt"));
        while (reader.next()) {}
    });
    const double ofxRead = bestOf(kReaderRuns, [&] {
        QBuffer buffer;
        buffer.setData(ofx);
        buffer.open(QIODevice::ReadOnly);
        importer::OfxReader reader(buffer, QStringLiteral("novo.ofx"));
        while (reader.next()) {}
    });
    std::printf("Reading %d entries (%.1f MB of OFX, %.1f MB of .bbt)\n", kTransactions, ofx.size() / 1e6,
                bbt.size() / 1e6);
    std::printf("  .bbt: %8.0f entries/s\n  OFX : %8.0f entries/s\n  OFX / .bbt time: %.2fx\n", kTransactions / bbtRead,
                kTransactions / ofxRead, ofxRead / bbtRead);

    std::unique_ptr<bench::PrivateServer> server;
    if (bench::superServerMode())
        server = std::make_unique<bench::PrivateServer>(work.filePath(QStringLiteral("server")));
    std::printf("\nImporting them into tables of %d entries, %s\n", kStored,
                server ? "Super server over loopback TCP" : "embedded");
    // One database for each import, so that all three start from the same 200,000 rows and none
    // meets entries left by another. Filling them happens outside the timed parts.
    Target forBbt(true, server.get()), forOfx(true, server.get()), forOfxAlone(false, server.get());
    const double bbtImport = seconds([&] { importer::importStatementFile(bbtPath, forBbt.target); });
    // The reader is built inside the timed call, so the check of the file counts towards the
    // import.
    const auto importOfx = [&](Target& into) {
        importer::OfxReader reader(ofxPath);
        importer::importStatement(reader, into.target);
    };
    const double ofxImport = seconds([&] { importOfx(forOfx); });
    const double ofxAlone = seconds([&] { importOfx(forOfxAlone); });
    std::printf("  .bbt                    : %6.0f entries/s\n", kTransactions / bbtImport);
    std::printf("  OFX with the FITID table: %6.0f entries/s, %.2fx the .bbt time\n", kTransactions / ofxImport,
                ofxImport / bbtImport);
    std::printf("  OFX without it          : %6.0f entries/s, %.2fx the .bbt time\n", kTransactions / ofxAlone,
                ofxAlone / bbtImport);
    // Must follow the first import into `forOfx` and use that same target: it measures the file
    // coming back when its FITIDs are already there.
    const double again = seconds([&] { importOfx(forOfx); });
    std::printf("  OFX again (all known)   : %6.0f entries/s\n", kTransactions / again);
    return 0;
}
