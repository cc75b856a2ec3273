// Import and list benchmarks on a database of a million entries, beside Firebird's own isql
// doing the same work. Prints figures and ratios; run it by hand (see the README).
#include "bench_support.h"
#include "browser/filter_query.h"
#include "browser/main_window.h"
#include "delaying_proxy.h"
#include "engine_references.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/bbt_reader.h"
#include "import/statement_import.h"
#include "module/startup.h"
#include "scripted_dialogs.h"
#include "window_controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using testsupport::control;

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kFileLines = 20'000;
constexpr int kListRuns = 7;
constexpr int kImportRuns = 3;
constexpr int kHistoryRuns = 7;

QString sourceDir() { return QString::fromUtf8(EXTRATOS_SOURCE_DIR); }

// isql reads a script on standard input one byte per call: it gets its script as a file.
QString runIsql(const QString& script, const QStringList& extraArgs = {}) {
    QTemporaryFile file;
    file.open();
    file.write(script.toUtf8());
    file.flush();
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), QStringLiteral("-user"),
                                                      QStringLiteral("SYSDBA"), QStringLiteral("-i"), file.fileName()} +
                                              extraArgs);
    isql.waitForStarted();
    isql.waitForFinished(-1);
    return QString::fromUtf8(isql.readAll());
}

void createDatabase(const QString& path) {
    const QString script =
        QStringLiteral(
            "CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1252;\n"
            "INPUT '%2/scripts/schema.sql';\nCOMMIT;\n"
            "SET TERM ^ ;\n"
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < %3) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (DATE '2019-01-01' + MOD(:i, 2190), LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
            "            'HIST ' || MOD(:i, 40), MOD(:i * 37, 100000) / 100.0, IIF(MOD(:i, 3) = 0, 'D', IIF(MOD(:i, 7) = 0, '*', 'C')),\n"
            "            'NÃO', '0001', 'C' || MOD(:i, 8));\n"
            "    i = i + 1;\n"
            "  END\n"
            "END^\nSET TERM ; ^\nCOMMIT;\n")
            .arg(path, sourceDir())
            .arg(kEntries);
    runIsql(script, {QStringLiteral("-ch"), QStringLiteral("UTF8")});
}

struct FileLine {
    QString date, ago, documento, historico, valor, situacao, ag, conta;
};

// New lines of 8 accounts in turn (or fewer). `day` gives each line's date: new dates (none in the
// table), dates the table already holds ~450 entries of, or a single date.
std::vector<FileLine> makeLines(int count, const std::function<QDate(int)>& day, int accounts = 8) {
    std::vector<FileLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        lines.push_back(
            {day(i).toString(QStringLiteral("ddMMyyyy")), QStringLiteral("0%1").arg(i % 900, 3, 10, QChar(u'0')),
             QStringLiteral("%1").arg(5'000'000 + i, 17, 10, QChar(u'0')), QStringLiteral("NOVO %1").arg(i % 25),
             QStringLiteral("%1").arg(1000 + i * 13 % 500000, 17, 10, QChar(u'0')),
             i % 2 ? QStringLiteral("C") : QStringLiteral("D"), QStringLiteral("0001"),
             QStringLiteral("C%1").arg(i % accounts)});
    }
    return lines;
}

void writeStatementFile(const QString& path, const std::vector<FileLine>& lines) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (const FileLine& l : lines) {
        file.write(QStringLiteral("%1;%2;x;%3;x;%4;x;%5;x;%6;%7;%8\r\n")
                       .arg(l.ag, l.conta, l.date, l.ago, l.documento, l.historico, l.valor, l.situacao)
                       .toLatin1());
    }
}

QString sqlText(const QString& value) { return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\''; }

// The same work as the import (count, insert, commit per line, then the two clean-up deletes of
// the window's selection) as plain isql statements.
QString isqlImportScript(const QString& database, const std::vector<FileLine>& lines, const QString& account,
                         QDate from, QDate to) {
    QString script = QStringLiteral("CONNECT '%1';\nSET TRANSACTION;\n").arg(database);
    script.reserve(lines.size() * 700);
    for (const FileLine& l : lines) {
        const QString date = QStringLiteral("DATE '%1'")
                                 .arg(QDate::fromString(l.date, QStringLiteral("ddMMyyyy")).toString(Qt::ISODate));
        const QString valor = QString::number(l.valor.toLongLong() / 100.0, 'f', 2);
        script += QStringLiteral(
                      "SELECT COUNT(*) AS QTD FROM EXTRATOS WHERE (DATA = %1) AND (AGO = %2) AND (DOCUMENTO = %3) "
                      "AND (HISTORICO = %4) AND (SITUACAO = %5) AND (AG = %6) AND (CONTA = %7) AND (VALOR = %8);\n")
                      .arg(date, sqlText(l.ago), sqlText(l.documento), sqlText(l.historico), sqlText(l.situacao),
                           sqlText(l.ag), sqlText(l.conta), valor);
        script += QStringLiteral(
                      "INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                      "VALUES(%1, %2, %3, %4, %5, %6, 'NAO', %7, %8);\nCOMMIT;\n")
                      .arg(date, sqlText(l.ago), sqlText(l.documento), sqlText(l.historico), valor, sqlText(l.situacao),
                           sqlText(l.ag), sqlText(l.conta));
    }
    const QString selection =
        QStringLiteral("AND (AG ||' - '|| CONTA = %1) AND (DATA BETWEEN DATE '%2' AND DATE '%3');\n")
            .arg(sqlText(account), from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    script += QStringLiteral(
                  "DELETE FROM EXTRATOS WHERE (HISTORICO = 'Visanet-Função Crédito') AND (SITUACAO = 'C') "
                  "AND (AGO = '0000') ") +
              selection + QStringLiteral("COMMIT;\n");
    script += QStringLiteral(
                  "DELETE FROM EXTRATOS WHERE (HISTORICO = 'Cobrança') AND (SITUACAO = 'C') AND (AGO <> '0000') ") +
              selection + QStringLiteral("COMMIT;\n");
    return script;
}

// Where the databases are reached: embedded files, or a server ("127.0.0.1/PORT:" before the
// path) with SYSDBA's password.
struct Reach {
    QString prefix;
    QString password;
};

// The import core on a connection of its own, with the window's insert.
struct CoreImport {
    explicit CoreImport(const QString& path, const Reach& reach = {}) {
        database.setDatabaseName(reach.prefix + path);
        database.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + reach.password;
        database.connect();
        insert.setSql(control<fb::Query>(browser::TFormPrincipal(), "Qry_INSExtrato")->sql());
    }
    fb::Database database;
    fb::Transaction insertTransaction{database};
    fb::Query insert{database, insertTransaction};
    importer::ImportTarget target{insertTransaction, insert};
};

// The copy is flushed to disk before anything is timed: with forced writes on, the engine's
// first synchronous writes would otherwise wait for the whole copy to reach the disk.
void copyDatabase(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
    QFile copy(to);
    if (copy.open(QIODevice::ReadWrite)) ::fsync(copy.handle());
}

struct Timing {
    double moduleSeconds = 0;
    double isqlSeconds = 0;
    QString summary;
};

// One click on "Importar" to its message, on a fresh copy of `original`: the seconds, and the
// window's account and period (the isql script's clean-up uses them).
struct WindowImport {
    double seconds = 0;
    QString summary;
    QString account;
    QDate from, to;
};

WindowImport importInWindow(const QString& original, const QString& copy, const QString& file,
                            const Reach& reach = {}) {
    copyDatabase(original, copy);
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    browser::TFormPrincipal* window = module::openModuleWindow(
        {QStringLiteral("Extratos"), &host, 1, reach.prefix + copy, QStringLiteral("SYSDBA"), reach.password});
    WindowImport done;
    done.account =
        control<QTabBar>(*window, "TabConta")->tabText(control<QTabBar>(*window, "TabConta")->currentIndex());
    done.from = control<QDateEdit>(*window, "Data1")->date();
    done.to = control<QDateEdit>(*window, "Data2")->date();
    dialogs.answerOpenFile(file);
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>(*window, "BtImportar")->click();
    done.seconds = timer.elapsed() / 1000.0;
    done.summary = dialogs.messageTexts().join(QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" / "));
    delete window;
    return done;
}

// Click to done: the window's whole handler (lines, clean-up, refreshed tabs, histories and
// list), the median of kImportRuns imports each into a fresh copy of the database, against
// isql-fb doing the same statements once on another copy.
Timing timeImport(const QString& original, const QString& work, const std::vector<FileLine>& lines) {
    const QString moduleDb = work + QStringLiteral("/module.fdb"), isqlDb = work + QStringLiteral("/isql.fdb"),
                  file = work + QStringLiteral("/extrato.bbt");
    writeStatementFile(file, lines);
    Timing timing;
    WindowImport last;
    std::vector<double> runs;
    for (int run = 0; run < kImportRuns; ++run) {
        last = importInWindow(original, moduleDb, file);
        runs.push_back(last.seconds);
    }
    timing.summary = last.summary;
    timing.moduleSeconds = bench::median(runs);
    copyDatabase(original, isqlDb);
    const QString script = isqlImportScript(isqlDb, lines, last.account, last.from, last.to);
    QElapsedTimer timer;
    timer.start();
    runIsql(script);
    timing.isqlSeconds = timer.elapsed() / 1000.0;
    QFile::remove(moduleDb);
    QFile::remove(isqlDb);
    return timing;
}

// The import core alone, on a copy of the database without some of the indexes: what each buys.
// The median of kImportRuns imports, each into a fresh copy.
double coreLinesPerSecond(const QString& original, const QString& work, const QStringList& dropIndexes,
                          const std::vector<FileLine>& lines) {
    const QString copy = work + QStringLiteral("/indexes.fdb"), file = work + QStringLiteral("/indexes.bbt");
    writeStatementFile(file, lines);
    std::vector<double> runs;
    for (int run = 0; run < kImportRuns; ++run) {
        copyDatabase(original, copy);
        QString drop = QStringLiteral("CONNECT '%1';\n").arg(copy);
        for (const QString& index : dropIndexes) drop += QStringLiteral("DROP INDEX %1;\nCOMMIT;\n").arg(index);
        runIsql(drop);
        CoreImport core(copy);
        QElapsedTimer timer;
        timer.start();
        importer::importStatementFile(file, core.target);
        runs.push_back(timer.elapsed() / 1000.0);
    }
    QFile::remove(copy);
    return lines.size() / bench::median(runs);
}

// What the import history costs the window's import: the same file into copies of the database
// with and without the history tables, runs alternating so that both meet the same machine.
void historyCost(const QString& original, const QString& work) {
    const QString without = work + QStringLiteral("/without-history.fdb"), copy = work + QStringLiteral("/history.fdb"),
                  file = work + QStringLiteral("/history.bbt");
    copyDatabase(original, without);
    runIsql(QStringLiteral("CONNECT '%1';\nDROP TRIGGER EXTRATOS_MARCACOES;\nDROP TABLE EXTRATO_MARCACOES;\n"
                           "DROP SEQUENCE EXTRATO_MARCACOES_SEQ;\nDROP TABLE EXTRATO_IMPORTACAO_LANCAMENTOS;\n"
                           "DROP TABLE EXTRATO_IMPORTACOES;\nDROP SEQUENCE EXTRATO_IMPORTACOES_SEQ;\nCOMMIT;\n")
                .arg(without));
    std::printf("\nWhat the import history costs: %d new lines, click to done, median of %d alternating runs\n",
                kFileLines, kHistoryRuns);
    const struct {
        const char* name;
        std::function<QDate(int)> day;
    } files[] = {
        {"new dates", [](int i) { return QDate(2025, 1, 1).addDays(i * 300 / kFileLines); }},
        {"dates holding ~450 entries each", [](int i) { return QDate(2020, 1, 1).addDays(i * 300 / kFileLines); }},
    };
    for (const auto& f : files) {
        writeStatementFile(file, makeLines(kFileLines, f.day));
        std::vector<double> with, plain;
        for (int run = 0; run < kHistoryRuns; ++run) {
            with.push_back(importInWindow(original, copy, file).seconds);
            plain.push_back(importInWindow(without, copy, file).seconds);
        }
        // The ratio of each pair of neighbouring runs shows how much of the difference is the machine.
        std::vector<double> pairs;
        for (size_t run = 0; run < with.size(); ++run) pairs.push_back(with[run] / plain[run]);
        std::printf("  %-32s with the history %6.2f s  without %6.2f s  %.3fx (target < 1.15x); pairs %.2f-%.2fx\n",
                    f.name, bench::median(with), bench::median(plain), bench::median(with) / bench::median(plain),
                    *std::min_element(pairs.begin(), pairs.end()), *std::max_element(pairs.begin(), pairs.end()));
    }
    QFile::remove(without);
    QFile::remove(copy);
}

void listBenchmark(const QString& original);
void bigFile(const QString& work, int mebibytes);
void engineComparison(const QString& original, const QString& work, bool async);

}  // namespace

int main(int argc, char** argv) {
    const QString mode = bench::chooseServerMode();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each figure shows as soon as it is measured, also when a long run is cut short.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir work;
    const bool historyOnly = argc == 2 && qstrcmp(argv[1], "--history") == 0;
    if (argc == 3 && qstrcmp(argv[1], "--big-file") == 0) {
        bigFile(work.path(), QByteArray(argv[2]).toInt());
        return 0;
    }
    const QString original = work.filePath(QStringLiteral("bench.fdb"));
    std::printf("Server mode: %s\n", qPrintable(mode));

    std::printf("Making a database of %d entries...\n", kEntries);
    QElapsedTimer timer;
    timer.start();
    createDatabase(original);
    std::printf("  made in %.1f s\n", timer.elapsed() / 1000.0);
    const bool async = qEnvironmentVariableIntValue("EXTRATOS_BENCH_ASYNC");
    if (async) {
        // Without forced writes the figures show the work of each side, not the disk's flushes.
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), original});
    }
    std::printf("  forced writes %s (EXTRATOS_BENCH_ASYNC=1 turns them off)\n", async ? "off" : "on");
    if (historyOnly) {
        historyCost(original, work.path());
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--references") == 0) {
        engineComparison(original, work.path(), async);
        return 0;
    }

    // A bank writes its lines in date order, so a batch of lines falls on a date or two; the
    // same lines interleaved over 300 dates (each batch on 100 dates) show the index pages a
    // scattered file dirties, which forced writes flush at every commit.
    const auto inDateOrder = [](QDate first) { return [first](int i) { return first.addDays(i * 300 / kFileLines); }; };
    const auto interleaved = [](QDate first) { return [first](int i) { return first.addDays(i % 300); }; };
    const struct {
        const char* name;
        std::function<QDate(int)> day;
        bool newDates;  // the reference of the files after it
    } files[] = {
        {"new dates", inDateOrder(QDate(2025, 1, 1)), true},
        {"dates holding ~450 entries each", inDateOrder(QDate(2020, 1, 1)), false},
        {"one date", [](int) { return QDate(2025, 6, 2); }, false},
        {"new dates, interleaved", interleaved(QDate(2025, 1, 1)), true},
        {"busy dates, interleaved", interleaved(QDate(2020, 1, 1)), false},
    };
    double newDates = 0;
    std::printf(
        "\nImport of %d new lines, click to done, module against isql-fb (-i, count + insert + commit per line, "
        "then the two deletes)\n",
        kFileLines);
    for (const auto& f : files) {
        const Timing t = timeImport(original, work.path(), makeLines(kFileLines, f.day));
        if (f.newDates) newDates = t.moduleSeconds;
        std::printf(
            "  %-32s module %6.2f s (%6.0f lines/s)  isql-fb %6.2f s  speed %.2fx (target >= %s)  %.2fx the new-dates file%s\n",
            f.name, t.moduleSeconds, kFileLines / t.moduleSeconds, t.isqlSeconds, t.isqlSeconds / t.moduleSeconds,
            async ? "3" : "5", t.moduleSeconds / newDates, f.newDates ? "" : " (target <= 1.2x)");
        std::printf("    %s\n", qPrintable(t.summary));
        // The lines alone: what the handler adds is the clean-up and the refreshed lists.
        const double core = coreLinesPerSecond(original, work.path(), {}, makeLines(kFileLines, f.day));
        std::printf("    import core alone %6.0f lines/s, %.2fx isql-fb\n", core, core / (kFileLines / t.isqlSeconds));
    }

    // What the two indexes buy an existing database, on the hard case: many lines of one date.
    constexpr int kIndexLines = 2'000;
    const std::vector<FileLine> oneDate = makeLines(kIndexLines, [](int) { return QDate(2025, 6, 2); });
    const std::vector<FileLine> busyDate = makeLines(kIndexLines, [](int) { return QDate(2020, 3, 2); });
    const struct {
        const char* name;
        QStringList dropped;
    } schemas[] = {
        {"every index of schema.sql", {}},
        {"without (AG, CONTA, DATA, HISTORICO)", {QStringLiteral("IDX_EXTRATOS_AG_CONTA_DATA")}},
        {"without DOCUMENTO", {QStringLiteral("IDX_EXTRATOS_DOCUMENTO")}},
        {"HISTORICO, no DOCUMENTO nor (DATA, HISTORICO)",
         {QStringLiteral("IDX_EXTRATOS_AG_CONTA_DATA"), QStringLiteral("IDX_EXTRATOS_DOCUMENTO"),
          QStringLiteral("IDX_EXTRATOS_DATA_HISTORICO")}},
        {"the older schema (DATA and account only)",
         {QStringLiteral("IDX_EXTRATOS_AG_CONTA_DATA"), QStringLiteral("IDX_EXTRATOS_DOCUMENTO"),
          QStringLiteral("IDX_EXTRATOS_DATA_HISTORICO"), QStringLiteral("IDX_EXTRATOS_HISTORICO")}},
    };
    std::printf("\nImport core alone, %d lines on one new date / on a date holding ~450 entries, by index\n",
                kIndexLines);
    double full[2] = {};
    for (const auto& schema : schemas) {
        const double rates[2] = {coreLinesPerSecond(original, work.path(), schema.dropped, oneDate),
                                 coreLinesPerSecond(original, work.path(), schema.dropped, busyDate)};
        if (full[0] == 0) std::copy(rates, rates + 2, full);
        std::printf("  %-46s %7.0f lines/s (%.2fx)   %7.0f lines/s (%.2fx)\n", schema.name, rates[0],
                    rates[0] / full[0], rates[1], rates[1] / full[1]);
    }

    historyCost(original, work.path());
    listBenchmark(original);
    return 0;
}

namespace {

// Memory of a long import: a file of `mebibytes` read by the reader alone, then imported into an
// empty database (forced writes off). The peak stays where a small file leaves it.
void bigFile(const QString& work, int mebibytes) {
    const QString file = work + QStringLiteral("/grande.bbt"), db = work + QStringLiteral("/grande.fdb");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const qint64 bytes = qint64(mebibytes) << 20;
        for (int i = 0; out.size() < bytes; ++i) {
            const QDate date = QDate(2025, 1, 1).addDays(i / 5000);
            out.write(QStringLiteral("0001;C%1;x;%2;x;0%3;x;%4;x;NOVO %5;%6;%7\r\n")
                          .arg(i % 8)
                          .arg(date.toString(QStringLiteral("ddMMyyyy")))
                          .arg(i % 900, 3, 10, QChar(u'0'))
                          .arg(i, 17, 10, QChar(u'0'))
                          .arg(i % 25)
                          .arg(1000 + i % 500000, 17, 10, QChar(u'0'))
                          .arg(QChar(i % 2 ? u'C' : u'D'))
                          .toLatin1());
        }
    }
    const long before = bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    int lines = 0;
    {
        importer::BbtReader reader(file);
        while (reader.next()) ++lines;
    }
    std::printf("Reader alone: %d MiB, %d lines in %.1f s; peak memory %ld -> %ld kB\n", mebibytes, lines,
                timer.elapsed() / 1000.0, before, bench::peakKilobytes());
    runIsql(
        QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1252;\nINPUT '%2/scripts/schema.sql';\nCOMMIT;\n")
            .arg(db, sourceDir()));
    QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), db});
    CoreImport core(db);
    const long connected = bench::peakKilobytes();
    timer.restart();
    const importer::ImportResult result = importer::importStatementFile(file, core.target);
    std::printf("Import: %d lines (%d stored) in %.1f s; peak memory %ld -> %ld kB\n", result.lines, result.stored,
                timer.elapsed() / 1000.0, connected, bench::peakKilobytes());
}

void listBenchmark(const QString& original) {
    QElapsedTimer timer;
    fb::Database database;
    database.setDatabaseName(original);
    database.params() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=");
    database.connect();
    fb::Transaction list(database);
    fb::Query listQuery(database, list);
    browser::StatementFilter filter;
    filter.accountKey = QStringLiteral("0001 - C3");
    filter.from = QDate(2021, 1, 1);
    filter.to = QDate(2021, 12, 31);
    std::vector<double> moduleTimes;
    int fetched = 0;
    for (int run = 0; run < kListRuns; ++run) {
        timer.restart();
        browser::openStatementList(listQuery, filter);
        moduleTimes.push_back(timer.nsecsElapsed() / 1e6);
        fetched = listQuery.rowCount();
    }
    listQuery.last();
    const int total = listQuery.rowCount();
    listQuery.close();
    database.disconnect();

    const QString listSql = QStringLiteral(
        "SELECT FIRST 1000 * FROM EXTRATOS WHERE (AG ||' - '|| CONTA = '0001 - C3') "
        "AND (DATA BETWEEN DATE '2021-01-01' AND DATE '2021-12-31') ORDER BY DATA, HISTORICO;\n");
    std::vector<double> isqlTimes;
    QString plan;
    static const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    for (int run = 0; run < kListRuns; ++run) {
        const QString out =
            runIsql(QStringLiteral("CONNECT '%1';\nSET STATS ON;\nSET PLAN ON;\n%2").arg(original, listSql));
        const auto match = elapsed.match(out);
        if (match.hasMatch()) isqlTimes.push_back(match.captured(1).toDouble() * 1000.0);
        const qsizetype at = out.indexOf(QStringLiteral("PLAN"));
        if (at >= 0) plan = out.mid(at, out.indexOf(u'\n', at) - at);
    }

    std::printf("\nList of one account over one year (%d rows; %d fetched at open)\n", total, fetched);
    std::printf("  module (open, first rows): median %.1f ms\n", bench::median(moduleTimes));
    if (!isqlTimes.empty()) {
        std::printf("  isql-fb (first 1000 rows): median %.1f ms\n", bench::median(isqlTimes));
        std::printf("  module / isql-fb time: %.2fx (target <= 1.2)\n",
                    bench::median(moduleTimes) / bench::median(isqlTimes));
    }
    std::printf("  %s\n", qPrintable(plan));
}

}  // namespace

namespace {

constexpr int kComparisonRuns = 5;

std::vector<bench::ReferenceLine> referenceLines(const std::vector<FileLine>& lines) {
    std::vector<bench::ReferenceLine> converted;
    converted.reserve(lines.size());
    for (const FileLine& l : lines)
        converted.push_back({QDate::fromString(l.date, QStringLiteral("ddMMyyyy")), l.ago, l.documento, l.historico,
                             l.valor.toLongLong() / 100.0, l.situacao, l.ag, l.conta});
    return converted;
}

// The window's handler and the import core beside the engine alone, per line and in blocks, each
// run on a fresh copy of the database and the runs interleaved; in Super mode on a private server
// over loopback and again behind a link that adds 0.5 ms each way. New lines in date order and
// interleaved over 300 dates, and the same file imported again (every line a duplicate).
void engineComparison(const QString& original, const QString& work, bool async) {
    const bool super = bench::superServerMode();
    std::unique_ptr<bench::PrivateServer> server;
    Reach loopback;
    if (super) {
        server = std::make_unique<bench::PrivateServer>(work + QStringLiteral("/server"));
        loopback = {QStringLiteral("127.0.0.1/%1:").arg(server->port()), server->password()};
    }
    std::printf("\n%d lines, %s, forced writes %s; medians of %d interleaved runs (min-max), each on a fresh copy\n",
                kFileLines, super ? "Super server over loopback TCP" : "Classic embedded", async ? "off" : "on",
                kComparisonRuns);
    const QString copy = work + QStringLiteral("/comparison.fdb"), file = work + QStringLiteral("/comparison.bbt");
    // What the (AG, CONTA, DATA, HISTORICO) index costs the import: the core on copies without it,
    // in the same turns.
    const QString withoutAccountDate = work + QStringLiteral("/without-account-date.fdb");
    copyDatabase(original, withoutAccountDate);
    runIsql(QStringLiteral("CONNECT '%1';\nDROP INDEX IDX_EXTRATOS_AG_CONTA_DATA;\nCOMMIT;\n").arg(withoutAccountDate));
    const double target = super ? 1.5 : 1.3;
    // Each batch of the files of 8 accounts takes 8 turns (EXTRATO_IMPORTACAO_TRAVAS); a bank's
    // export of one account takes one.
    const struct {
        const char* name;
        std::function<QDate(int)> day;
        int accounts;
    } files[] = {
        {"new lines in date order, 8 accounts in turn",
         [](int i) { return QDate(2025, 1, 1).addDays(i * 300 / kFileLines); }, 8},
        {"new lines interleaved over 300 dates, 8 accounts in turn",
         [](int i) { return QDate(2025, 1, 1).addDays(i % 300); }, 8},
        {"new lines of one account in date order",
         [](int i) { return QDate(2025, 1, 1).addDays(i * 300 / kFileLines); }, 1},
    };
    for (const auto& f : files) {
        const std::vector<FileLine> lines = makeLines(kFileLines, f.day, f.accounts);
        const std::vector<bench::ReferenceLine> reference = referenceLines(lines);
        writeStatementFile(file, lines);
        std::vector<double> handler, core, coreWithout, again, perLine, block, delayedHandler, delayedCore,
            delayedBlock, relayedCore, relayedBlock;
        // The requests each sent through the link per 100 lines, connecting (and for the handler
        // opening the window) included.
        std::vector<double> handlerTrips, coreTrips, blockTrips;
        const auto coreRun = [&](const Reach& reach, bool twice, const QString& source) {
            copyDatabase(source, copy);
            CoreImport import(copy, reach);
            if (twice) importer::importStatementFile(file, import.target);
            QElapsedTimer timer;
            timer.start();
            importer::importStatementFile(file, import.target);
            return timer.nsecsElapsed() / 1e6;
        };
        using Reference = double (*)(const bench::ReferenceConnection&, const std::vector<bench::ReferenceLine>&);
        const auto engineRun = [&](const Reach& reach, Reference measure) {
            copyDatabase(original, copy);
            return measure({reach.prefix + copy, QStringLiteral("SYSDBA"), reach.password}, reference) * 1000;
        };
        for (int run = 0; run < kComparisonRuns; ++run) {
            handler.push_back(importInWindow(original, copy, file, loopback).seconds * 1000);
            core.push_back(coreRun(loopback, false, original));
            coreWithout.push_back(coreRun(loopback, false, withoutAccountDate));
            again.push_back(coreRun(loopback, true, original));
            perLine.push_back(engineRun(loopback, bench::perLineReference));
            block.push_back(engineRun(loopback, bench::blockReference));
            if (super) {
                const testsupport::DelayingProxy proxy(server->port(), std::chrono::microseconds(500));
                const Reach delayed{QStringLiteral("127.0.0.1/%1:").arg(proxy.port()), loopback.password};
                const auto perBatch = [&](long before) { return (proxy.requests() - before) * 100.0 / kFileLines; };
                long before = proxy.requests();
                delayedHandler.push_back(importInWindow(original, copy, file, delayed).seconds * 1000);
                handlerTrips.push_back(perBatch(before));
                before = proxy.requests();
                delayedCore.push_back(coreRun(delayed, false, original));
                coreTrips.push_back(perBatch(before));
                before = proxy.requests();
                delayedBlock.push_back(engineRun(delayed, bench::blockReference));
                blockTrips.push_back(perBatch(before));
                // The relay itself costs each round trip a hop through its threads: the same relay
                // without the delay shows what the 0.5 ms each way add alone.
                const testsupport::DelayingProxy relay(server->port(), std::chrono::microseconds(0));
                const Reach relayed{QStringLiteral("127.0.0.1/%1:").arg(relay.port()), loopback.password};
                relayedCore.push_back(coreRun(relayed, false, original));
                relayedBlock.push_back(engineRun(relayed, bench::blockReference));
            }
        }
        std::printf("\n %s\n", f.name);
        bench::printSpread("handler, click to done", handler, "engine, one EXECUTE BLOCK per 100 lines", block, target);
        bench::printSpread("import core", core, "engine, one EXECUTE BLOCK per 100 lines", block, target);
        bench::printSpread("handler, click to done", handler, "engine, count + insert per line, commit per 100",
                           perLine, 1.0);
        bench::printSpread("import core", core, "engine, count + insert per line, commit per 100", perLine, 1.0);
        bench::printSpread("import core, the same file again (all duplicates)", again, "import core, new lines", core,
                           1.0);
        bench::printSpread("import core", core, "import core without the (AG, CONTA, DATA, HISTORICO) index",
                           coreWithout, 1.15);
        if (super) {
            bench::printSpread("handler behind a link of +0.5 ms each way", delayedHandler, "handler over loopback",
                               handler, 2.0);
            bench::printSpread("import core behind the link", delayedCore, "import core over loopback", core, 2.0);
            bench::printSpread("engine's blocks behind the link", delayedBlock, "engine's blocks over loopback", block,
                               2.0);
            bench::printSpread("import core behind the link", delayedCore,
                               "import core through the same relay without its delay", relayedCore, 2.0);
            bench::printSpread("engine's blocks behind the link", delayedBlock,
                               "engine's blocks through the relay without its delay", relayedBlock, 2.0);
            std::printf(
                "    round trips per 100 lines, as the link counts them (medians): handler %.1f, import core "
                "%.1f, engine's blocks %.1f\n",
                bench::median(handlerTrips), bench::median(coreTrips), bench::median(blockTrips));
        }
    }
    QFile::remove(copy);
    QFile::remove(withoutAccountDate);
}

}  // namespace
