// Locating the document of the last of 100,000 listed entries: from a list just opened (only its
// first chunk read, or one idle slice of reading ahead) and once the list has been read ahead;
// beside them, the bare reading of the other rows through this layer and through the engine
// alone; and the memory the list takes once read ahead.
#include "bench_support.h"
#include "browser/filter_query.h"
#include "browser/locate.h"
#include "browser/main_window.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "engine_cursor.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "read_ahead_pairs.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"
#include "window_controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using testsupport::control;

namespace {

constexpr int kEntries = 100'000;
const QString kAccount = QStringLiteral("0001 - 12345-6");
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);
const browser::StatementFilter kFilter{kAccount, kFrom, kTo};

// One account, one period; documents 00000000000000000 to 00000000000099999 in list order. On the
// private test server when EXTRATOS_TEST_SERVER_DIR names a running one (the remote protocol reads
// rows ahead in batches), otherwise an embedded file.
const testsupport::TempDatabase& database() {
    static const auto db = [] {
        using testsupport::TestServer;
        auto made = qEnvironmentVariableIsEmpty("EXTRATOS_TEST_SERVER_DIR")
                        ? std::make_unique<testsupport::TempDatabase>()
                        : std::make_unique<testsupport::TempDatabase>(TestServer::address(), QStringLiteral("SYSDBA"),
                                                                      TestServer::sysdbaPassword());
        made->exec(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
                "  WHILE (i < %1) DO BEGIN\n"
                "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
                "    VALUES (DATE '2024-01-01' + :i * 365 / %1, LPAD(MOD(:i, 97), 4, '0'), LPAD(:i, 17, '0'),\n"
                "            'HIST ' || LPAD(:i, 6, '0'), MOD(:i * 37, 100000) / 100.0, IIF(MOD(:i, 3) = 0, 'D', 'C'),\n"
                "            'NÃO', '0001', '12345-6');\n"
                "    i = i + 1;\n"
                "  END\n"
                "END")
                .arg(kEntries));
        return made;
    }();
    return *db;
}

const QString kLastDocument = QString::number(kEntries - 1);

// A connection with the statement list, opened afresh before each timed part.
struct FreshList {
    FreshList() { database().connect(connection); }
    fb::Query& reopen() {
        browser::openStatementList(list, kFilter);
        return list;
    }
    fb::Database connection;
    fb::Transaction transaction{connection};
    fb::Query list{connection, transaction};
};

void BM_FindDocumentInFreshList(benchmark::State& state) {
    FreshList fresh;
    for (auto _ : state) {
        fb::Query& list = fresh.reopen();
        QElapsedTimer timer;
        timer.start();
        const int row = browser::findDocument(list, browser::documentKey(kLastDocument));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (row != kEntries - 1) state.SkipWithError("the last document was not found in its row");
    }
}

// What the search cannot go below with this layer: the list reads the other rows, nothing
// decoded.
void BM_FetchRestOfFreshList(benchmark::State& state) {
    FreshList fresh;
    for (auto _ : state) {
        fb::Query& list = fresh.reopen();
        QElapsedTimer timer;
        timer.start();
        while (list.fetchMore()) {}
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (list.rowCount() != kEntries) state.SkipWithError("the list did not read every row");
    }
}

// The engine's share: the list's statement and values through the bare client interface, its
// first chunk fetched before the timer as the list does, the other rows fetched into the output
// message and not looked at.
void BM_EngineFetchOfFreshList(benchmark::State& state) {
    FreshList fresh;
    bench::EngineCursor cursor(fresh.connection, fresh.transaction, kFilter);
    for (auto _ : state) {
        cursor.open();
        int rows = cursor.fetch(fb::Query::kFetchChunk);
        QElapsedTimer timer;
        timer.start();
        rows += cursor.fetch();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        cursor.close();
        if (rows != kEntries) state.SkipWithError("the cursor did not give every row");
    }
    fresh.transaction.rollback();
}

// The main window with the list of the 100,000 entries, its input box answered with the last
// document; the search must find it, so no message is shown.
struct LocateWindow {
    LocateWindow() {
        answers.answerEveryInput(kLastDocument);
        control<QDateEdit>(window, "Data1")->setDate(kFrom);
        control<QDateEdit>(window, "Data2")->setDate(kTo);
        database().connect(testsupport::windowDatabase(window));
        window.FillAccounts();
        window.show();
    }
    // The list opened afresh, as by a filter control, and the event loop's turns after it until
    // the line under the grid has the list's figures (the read-ahead has begun meanwhile).
    void reopen() {
        window.ApplyFilter({});
        do QApplication::processEvents();
        while (control<QLabel>(window, "LContagem")->text().isEmpty());
    }
    bool foundLast() const {
        return answers.messages.empty() && control<fb::Query>(window, "Qry_Extratos")->currentRow() == kEntries - 1;
    }

    testsupport::ScriptedDialogs answers;
    browser::TFormPrincipal window;
};

// Turns of the event loop until the list has been read ahead (what two seconds of a user looking
// at the list give it); the length of each turn in `turnsMs` when given.
void untilReadAhead(browser::TFormPrincipal& window, std::vector<double>* turnsMs = nullptr) {
    QElapsedTimer turn;
    while (control<browser::ListReadAhead>(window, "listReadAhead")->running()) {
        turn.start();
        QApplication::processEvents();
        if (turnsMs) turnsMs->push_back(double(turn.nsecsElapsed()) / 1e6);
    }
}

void BM_LocateButtonInFreshList(benchmark::State& state) {
    LocateWindow locate;
    for (auto _ : state) {
        locate.reopen();
        QElapsedTimer timer;
        timer.start();
        control<QToolButton>(locate.window, "SpeedButton2")->click();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!locate.foundLast()) state.SkipWithError("the last document was not found in its row");
    }
}

void BM_LocateButtonAfterReadAhead(benchmark::State& state) {
    LocateWindow locate;
    for (auto _ : state) {
        locate.reopen();
        untilReadAhead(locate.window);
        QElapsedTimer timer;
        timer.start();
        control<QToolButton>(locate.window, "SpeedButton2")->click();
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!locate.foundLast()) state.SkipWithError("the last document was not found in its row");
    }
}

#define LOCATE_BENCHMARK(name)          \
    BENCHMARK(name)                     \
        ->UseManualTime()               \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(3)                 \
        ->Repetitions(9)                \
        ->ReportAggregatesOnly(true)
LOCATE_BENCHMARK(BM_FindDocumentInFreshList);
LOCATE_BENCHMARK(BM_LocateButtonInFreshList);
LOCATE_BENCHMARK(BM_LocateButtonAfterReadAhead);
LOCATE_BENCHMARK(BM_FetchRestOfFreshList);
LOCATE_BENCHMARK(BM_EngineFetchOfFreshList);

// The console table, then the medians against the target and the engine's part of them.
class TargetReporter final : public benchmark::ConsoleReporter {
public:
    TargetReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median" && !run.error_occurred)
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto median = [&](const char* name) {
            const auto it = medians_.find(name);
            return it == medians_.end() ? 0.0 : it->second;
        };
        const double engine = median("BM_EngineFetchOfFreshList");
        std::printf(
            "\nLocate the last of %d rows, medians, against the engine's bare fetch of the rows after the first chunk\n",
            kEntries);
        bench::printRatio("search alone, list just opened", median("BM_FindDocumentInFreshList"), "engine's fetch",
                          engine, 1.2);
        bench::printRatio("button, right after the list opened", median("BM_LocateButtonInFreshList"), "engine's fetch",
                          engine, 1.2);
        bench::printRatio("button, list read ahead", median("BM_LocateButtonAfterReadAhead"), "engine's fetch", engine,
                          0.1);
        bench::printRatio("this layer's bare fetch", median("BM_FetchRestOfFreshList"), "engine's fetch", engine, 1.2);
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// In a fresh process, before anything else has grown the heap: the list opened and read ahead, as a
// user opens it. In Super mode the engine's page cache is in this process too and becomes
// resident as the list's pages are first read.
void reportReadAheadMemory() {
    LocateWindow locate;
    QApplication::processEvents();
    const long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    locate.window.ApplyFilter({});
    std::vector<double> turns;
    untilReadAhead(locate.window, &turns);
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    const double grownMb = double(residentKb() - before) / 1024.0;
    std::sort(turns.begin(), turns.end());
    const auto share = [&](double below) {
        return 100.0 * double(std::lower_bound(turns.begin(), turns.end(), below) - turns.begin()) /
               double(std::max<size_t>(turns.size(), 1));
    };
    std::printf(
        "Read-ahead of %d rows: %.0f ms from the open to the last row, in %zu turns of the event loop: median %.1f ms,\n"
        "  %.0f%% under 10 ms, longest %.1f ms (target: none over about 10 ms)\n",
        control<browser::StatementModel>(locate.window, "DS_Extratos")->rowCount(), readMs, turns.size(),
        bench::median(turns), share(10.0), turns.empty() ? 0.0 : turns.back());
    std::printf("  memory: %.1f MB more resident than before the list opened (target <= 25 MB: %s)\n\n", grownMb,
                grownMb <= 25 ? "met" : "MISSED");
}

void benchReadAhead() {
    LocateWindow locate;
    QApplication::processEvents();
    FreshList bare;
    browser::ListReadAhead bareReadAhead(bare.list);
    bench::compareReadAhead(
        locate.window, [&] { locate.window.ApplyFilter({}); }, bareReadAhead, [&] { bare.reopen(); }, 5);
}

int main(int argc, char** argv) {
    const QString mode = bench::chooseServerMode();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("EXTRATOS_SOURCE_DIR")) qputenv("EXTRATOS_SOURCE_DIR", EXTRATOS_SOURCE_DIR);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    std::printf(
        "Server mode: %s%s\n", qPrintable(mode),
        qEnvironmentVariableIsEmpty("EXTRATOS_TEST_SERVER_DIR") ? "" : " (the list on the private test server)");
    reportReadAheadMemory();
    benchReadAhead();
    // On a shared machine the repetitions of the four are interleaved, so that a busy spell
    // weighs on all of them alike; a flag given on the command line still wins.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
