// Start-up, the list of one account and year, and the refresh of histories and tabs, on a million
// entries, beside isql-fb running today's statements and beside the plain DISTINCTs. Prints each
// figure with its reference and ratio; run it by hand (see the README).
#include "bench_support.h"
#include "browser/filter_query.h"
#include "browser/list_figures.h"
#include "browser/main_window.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "engine_cursor.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "module/startup.h"
#include "read_ahead_pairs.h"
#include "scripted_dialogs.h"
#include "store/statement_lists.h"
#include "store/table_indexes.h"
#include "window_controls.h"
#include "window_watch.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QTabBar>
#include <QTableView>
#include <cstdio>
#include <functional>
#include <memory>

using testsupport::control;

namespace {

// Times the module's start-up, its lists and its refresh on one large database and prints each
// figure beside a reference run on the same data. main runs four benches in turn; each opens its
// own attachments, so they share only the database path. Where the window takes part, its work
// goes on in the event loop, and the bench turns that loop by hand until a paint, a filled box or
// a filled label shows that a stage is done. Figures in pairs alternate with their reference
// within one loop; the others are medians of separate series.
constexpr int kRuns = 9;
// Figures set beside their reference: medians of five pairs.
constexpr int kPairs = 5;
// Has to be the account whose key comes first: start-up lists the first tab, the engine's side
// takes keys.value(0), and isql-fb gets this constant, and the three are compared.
const QString kFirstAccount = QStringLiteral("0000 - 12345-0");
const QString kYearAccount = QStringLiteral("0001 - 12345-1");
const QString kSmallAccount = QStringLiteral("0009 - 99999-9");
// The plan the engine gives today's statement on a database without the (DATA, HISTORICO) index:
// the reference. (Where that index exists, the engine's own choice depends on its statistics.)
const browser::ListPlan kTodaysPlan{
    QStringLiteral("PLAN SORT (EXTRATOS INDEX (IDX_EXTRATOS_DATA, IDX_EXTRATOS_CONTA))"), std::nullopt};

// The module's plan for the list of `accountKey`, and the one it had before the (AG, CONTA, DATA,
// HISTORICO) index: the (DATA, HISTORICO) index beside the account key's bitmap.
browser::ListPlan listPlan(const store::TableIndexes& indexes, const QString& accountKey) {
    return browser::statementListPlan(indexes, accountKey);
}
browser::ListPlan earlierListPlan(store::TableIndexes indexes, const QString& accountKey) {
    // `indexes` is a copy, so the caller's set keeps its index. An empty name makes
    // statementListPlan choose as if that index did not exist.
    indexes.accountDateHistoryIndex.clear();
    return browser::statementListPlan(indexes, accountKey);
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `run` hands back its own milliseconds instead of being timed from here, so it can do untimed
// work, such as reading a row count, between two timings. The times come back in run order,
// unsorted.
std::vector<double> runs(int count, const std::function<double()>& run) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back(run());
    return times;
}

// In a Qt date format two single quotes stand for one literal quote, so 5 March 2024 becomes
// '2024-03-05', quotes included.
QString sqlDate(QDate date) { return date.toString(u"''yyyy-MM-dd''"); }

// The statement of the list as isql-fb runs it, its values (the bench's, without apostrophes)
// written in.
QString listSql(const browser::StatementFilter& filter, const browser::ListPlan& plan, const QString& first = {}) {
    QString sql = browser::statementFilterSql(filter, plan).join(u'\n');
    // `first` goes right behind the leading SELECT: FIRST 1000 with its trailing space gives
    // SELECT FIRST 1000 and then the columns. This holds only while the statement begins with that
    // word and one space.
    sql.insert(int(QStringLiteral("SELECT ").size()), first);
    // Each `:name` becomes a literal, a date through sqlDate and any other value as a quoted
    // string, because the script has no bound parameters.
    for (const auto& [name, value] : browser::statementBindings(filter, plan))
        sql.replace(u':' + name,
                    value.typeId() == QMetaType::QDate ? sqlDate(value.toDate()) : u'\'' + value.toString() + u'\'');
    return sql + QStringLiteral(";\n");
}

// One attachment with one transaction and one query, which the benches reuse for statement after
// statement. The members are built before the constructor's body connects, and go in reverse
// order: the query first, the attachment last.
struct Connection {
    explicit Connection(const QString& name) {
        database.setDatabaseName(name);
        database.params() << QStringLiteral("user_name=SYSDBA");
        database.connect();
    }
    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query query{database, transaction};
};

// The module as the host opens it, in a host window of its own.
struct HostedModule {
    explicit HostedModule(const QString& database) {
        host.resize(1024, 700);
        host.show();
        window.reset(
            module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, database, QStringLiteral("SYSDBA"), {}}));
    }
    // The tab of `accountKey`, which reruns the list.
    void chooseAccount(const QString& accountKey) {
        // setCurrentIndex emits no change when the tab is already current, and without a matching
        // tab nothing happens; in both cases no list is rerun.
        auto* tabs = control<QTabBar>(*window, "TabConta");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == accountKey) tabs->setCurrentIndex(i);
    }
    // Declared before `window` so that it is destroyed after it; the other way round the host
    // could delete the window as its child and the unique_ptr would delete it again.
    QWidget host;
    std::unique_ptr<browser::TFormPrincipal> window;
};

// The window's line under the grid, once it shows the list's figures.
bool figuresShown(const browser::TFormPrincipal& window) {
    return !control<QLabel>(window, "LContagem")->text().isEmpty();
}

void benchStartup(const QString& database) {
    std::printf("\nStart-up: CallProc until the grid has painted its rows (histories, tabs, today's list of %s)\n",
                qPrintable(kFirstAccount));
    // Gathers the messages the module would show. The waiting loops below also end once there is
    // one, so a start-up that fails with a message does not hang the bench.
    testsupport::ScriptedDialogs dialogs;
    int rows = 0;
    std::vector<double> returned, painted, withHistories, withFigures;
    const auto startModule = [&] {
        QWidget host;
        host.resize(1024, 700);
        host.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<browser::TFormPrincipal> window(
            module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, database, QStringLiteral("SYSDBA"), {}}));
        // The four times come from one clock with one start, so each contains the stages before
        // it.
        returned.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The rows are in the grid when CallProc returns; the host's event loop paints the window,
        // then the line's figures come.
        bench::PaintWatch grid(control<QTableView>(*window, "RxDBGrid1")->viewport(), clock);
        while (grid.paints() == 0 && dialogs.messages.empty()) QApplication::processEvents();
        painted.push_back(grid.firstEndMs());
        // The history list comes in a turn of its own after the first paint.
        const auto* histories = control<QComboBox>(*window, "CAgrupamento");
        while (histories->count() <= 1 && dialogs.messages.empty()) QApplication::processEvents();
        // More than one item in the box means the histories have arrived; a single item does not
        // count as filled.
        withHistories.push_back(double(clock.nsecsElapsed()) / 1e6);
        while (!figuresShown(*window) && dialogs.messages.empty()) QApplication::processEvents();
        withFigures.push_back(double(clock.nsecsElapsed()) / 1e6);
        rows = control<browser::StatementModel>(*window, "DS_Extratos")->rowCount();
    };
    // What the module asks of the engine, without the window: the attachment, the indexes it
    // may use, both lists by their reads and today's list of the first account opened with its
    // first screen; then the figures of that list.
    const QDate today = QDate::currentDate();
    std::vector<double> engine, engineWithFigures;
    const auto sameStatements = [&] {
        // The attachment is opened inside the timing, as the module has to open one too.
        QElapsedTimer clock;
        clock.start();
        Connection c(database);
        const store::TableIndexes indexes = store::readTableIndexes(c.database);
        using store::ListRead;
        // The result is dropped, only the reading counts. Index skip is used only where the index
        // exists, by the same test as in benchRefresh.
        store::distinctHistories(c.query, indexes.historiesByIndex ? ListRead::IndexSkip : ListRead::Distinct);
        const QStringList keys =
            store::distinctAccountKeys(c.query, indexes.accountsByIndex ? ListRead::IndexSkip : ListRead::Distinct);
        const browser::StatementFilter filter{keys.value(0), today, today};
        // Keeps the opening to the first screen, so that it reads as many rows as the window's
        // list does before it is shown.
        c.query.setOpeningRows(browser::ListReadAhead::kFirstScreen);
        browser::openStatementList(c.query, filter, listPlan(indexes, filter.accountKey));
        engine.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A second query, so that the list on c.query stays open while the figures are read, and
        // on the same transaction.
        fb::Query figures(c.database, c.transaction);
        browser::listFigures(figures, filter);
        engineWithFigures.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    // Alternating the two sides lets slow drifts of the machine fall on both.
    for (int i = 0; i < kPairs; ++i) {
        startModule();
        sameStatements();
    }
    if (!dialogs.messages.empty()) std::printf("  the module said: %s\n", qPrintable(dialogs.messages.front().text));
    const QString script = QStringLiteral(
                               "SELECT DISTINCT HISTORICO FROM EXTRATOS ORDER BY HISTORICO;\n"
                               "SELECT DISTINCT AG ||' - '|| CONTA AS AG_CONTA FROM EXTRATOS ORDER BY 1;\n") +
                           listSql({kFirstAccount, today, today}, kTodaysPlan);
    // This reference is not paired: nine runs of the whole isql-fb process, including its start
    // and its attachment, reduced to a median below.
    const auto isql = runs(kRuns, [&] {
        double ms = 0;
        bench::runIsql(database, script, &ms);
        return ms;
    });
    std::printf("  (%d rows in the grid; the engine's statements through the database layer over the OO API)\n", rows);
    bench::printSpread("start-up, CallProc until it returns with the rows in the grid", returned,
                       "the engine, the same statements", engine, 1.2);
    bench::printSpread("start-up, until the window has painted them", painted, "the engine, the same statements",
                       engine, 1.2);
    bench::printSpread("start-up, until the history list is filled too", withHistories,
                       "the engine, the same statements", engine, 1.2);
    bench::printSpread("start-up, until the line's figures are shown", withFigures,
                       "the engine, the same statements and the figures", engineWithFigures, 1.2);
    std::printf(
        "  a familiar reference: isql-fb running the three start-up statements of the first version, whole "
        "run: %.0f ms\n",
        bench::median(isql));
}

// The window's list of `filter`: ApplyFilter until the grid has its rows, until the handler
// returns, and until the grid has painted them, in turns with the list's first chunk opened on a
// bare connection and the engine's own SELECT with the module's plan and with the plan it had
// before; then the figures of the line under the grid.
void benchFirstScreen(const QString& database, const browser::StatementFilter& filter, const browser::ListPlan& plan,
                      const browser::ListPlan& earlierPlan, double isqlMs) {
    testsupport::ScriptedDialogs dialogs;
    HostedModule hosted(database);
    hosted.chooseAccount(filter.accountKey);
    browser::TFormPrincipal* window = hosted.window.get();
    control<QDateEdit>(*window, "Data2")->setDate(filter.to);
    control<QDateEdit>(*window, "Data1")->setDate(filter.from);
    while (!figuresShown(*window)) QApplication::processEvents();
    // The window has settled by now, so the work of the list set up above does not fall into the
    // first timed run.
    Connection c(database);
    auto* model = control<browser::StatementModel>(*window, "DS_Extratos");
    QElapsedTimer sinceApply;
    double modelledMs = 0;
    // Fires while ApplyFilter is still running, so the moment the rows are in the model can be
    // told from the handler's return.
    QObject::connect(model, &QAbstractItemModel::modelReset,
                     [&] { modelledMs = double(sinceApply.nsecsElapsed()) / 1e6; });
    bench::PaintWatch grid(control<QTableView>(*window, "RxDBGrid1")->viewport(), sinceApply);
    fb::Transaction engineTransaction(c.database);
    bench::EngineCursor engine(c.database, engineTransaction, filter, plan);
    bench::EngineCursor earlierEngine(c.database, engineTransaction, filter, earlierPlan);
    const auto engineRows = [](bench::EngineCursor& cursor, int rows) {
        return timeMs([&] {
            cursor.open();
            cursor.fetch(rows);
            cursor.close();
        });
    };
    std::vector<double> handler, modelled, painted, figures, chunk, engineMs, engineScreenMs, earlierMs,
        earlierScreenMs;
    int rows = 0;
    for (int i = 0; i < kPairs; ++i) {
        // Paints left from the run before would end the wait below at once, so the count goes back
        // to zero before the list is rerun.
        grid.reset();
        sinceApply.start();
        window->ApplyFilter({});
        handler.push_back(double(sinceApply.nsecsElapsed()) / 1e6);
        // Relies on the reset having come during ApplyFilter; were it to come later, this would
        // enter the time of the run before.
        modelled.push_back(modelledMs);
        // Counted before the event loop turns again, because the read-ahead adds rows in later
        // turns.
        rows = model->rowCount();
        while (grid.paints() == 0) QApplication::processEvents();
        painted.push_back(grid.firstEndMs());
        while (!figuresShown(*window)) QApplication::processEvents();
        figures.push_back(double(sinceApply.nsecsElapsed()) / 1e6);
        chunk.push_back(timeMs([&] { browser::openStatementList(c.query, filter, plan); }));
        earlierMs.push_back(engineRows(earlierEngine, fb::Query::kFetchChunk));
        engineMs.push_back(engineRows(engine, fb::Query::kFetchChunk));
        earlierScreenMs.push_back(engineRows(earlierEngine, browser::ListReadAhead::kFirstScreen));
        engineScreenMs.push_back(engineRows(engine, browser::ListReadAhead::kFirstScreen));
    }
    std::printf("  the window's list shows %d rows first%s\n", rows,
                dialogs.messages.empty()
                    ? ""
                    : qPrintable(QStringLiteral(" (it said: %1)").arg(dialogs.messages.front().text)));
    std::printf("  the plan before: %s\n", qPrintable(earlierPlan.plan));
    // The labels spell out 1000 and 120, while the runs use kFetchChunk and kFirstScreen; whoever
    // changes those constants has to change the texts too.
    const char* earlierReference = "the engine's SELECT of the first 1000 rows, the plan before";
    const char* engineReference = "the engine's SELECT of the first 1000 rows, the module's plan";
    bench::printSpread("window's list, its first rows in the grid", modelled, earlierReference, earlierMs, 0.3);
    bench::printSpread("window's list, its first rows in the grid", modelled, engineReference, engineMs, 0.3);
    bench::printSpread("window's list, ApplyFilter whole", handler, earlierReference, earlierMs, 0.3);
    bench::printSpread("window's list, the grid painted", painted, earlierReference, earlierMs, 0.3);
    bench::printSpread("a bare list opened with its first 1000 rows", chunk, engineReference, engineMs, 1.2);
    // What each statement costs before its first row (the earlier plan's bitmap of the account's rows).
    bench::printSpread("the engine's first screen (120 rows), the plan before", earlierScreenMs, earlierReference,
                       earlierMs, 0.3);
    bench::printSpread("the engine's first screen (120 rows), the module's plan", engineScreenMs, engineReference,
                       engineMs, 0.3);
    bench::printSpread("window's list, its first rows in the grid", modelled,
                       "the engine's SELECT of the same first screen", engineScreenMs, 1.2);
    bench::printRatio("window's list, its first rows in the grid, median", bench::median(modelled),
                      "isql-fb, SELECT FIRST 1000, the plan before", isqlMs, 0.3);
    std::printf(
        "  the line's figures shown after %.1f ms (median; the figures statement runs once the grid has painted)\n",
        bench::median(figures));
}

void benchList(const QString& database) {
    // Two years back is a year that has ended, so the list covers it from January to December with
    // no part in the future.
    const int year = QDate::currentDate().year() - 2;
    const browser::StatementFilter yearList{kYearAccount, QDate(year, 1, 1), QDate(year, 12, 31)};
    const browser::StatementFilter smallList{kSmallAccount, QDate(year, 1, 1), QDate(year, 12, 31)};
    double planned = 0, earlier = 0, today = 0, smallPlanned = 0, smallEarlier = 0, smallToday = 0;
    int yearRows = 0, smallRows = 0;
    browser::ListPlan plan, earlierPlan, smallPlan, smallEarlierPlan;
    {
        // The attachment is closed at the end of this block, before isql-fb and the window open
        // theirs; only the plans, the medians and the row counts are carried on.
        Connection c(database);
        const store::TableIndexes indexes = store::readTableIndexes(c.database);
        plan = listPlan(indexes, yearList.accountKey);
        earlierPlan = earlierListPlan(indexes, yearList.accountKey);
        smallPlan = listPlan(indexes, smallList.accountKey);
        smallEarlierPlan = earlierListPlan(indexes, smallList.accountKey);
        // Median of nine openings with one plan. The row count is read after the timing has
        // stopped and is overwritten by each run.
        const auto open = [&](const browser::StatementFilter& filter, const browser::ListPlan& withPlan, int* rows) {
            return bench::median(runs(kRuns, [&] {
                const double ms = timeMs([&] { browser::openStatementList(c.query, filter, withPlan); });
                *rows = c.query.rowCount();
                return ms;
            }));
        };
        planned = open(yearList, plan, &yearRows);
        earlier = open(yearList, earlierPlan, &yearRows);
        today = open(yearList, kTodaysPlan, &yearRows);
        smallPlanned = open(smallList, smallPlan, &smallRows);
        smallEarlier = open(smallList, smallEarlierPlan, &smallRows);
        smallToday = open(smallList, kTodaysPlan, &smallRows);
        c.query.close();
    }
    std::printf("\nList of %s over %d, first rows (%d read at open); %s\n", qPrintable(kYearAccount), year, yearRows,
                plan.plan.isEmpty() ? "no plan: the indexes are missing" : qPrintable(plan.plan));
    const QString stats = QStringLiteral("SET STATS ON;\n");
    const auto isqlMedian = [&](const QString& sql) {
        // All nine statements run in one isql-fb session, and with SET STATS ON the elapsed time
        // is printed for each, so the process start stays out of the median.
        const QString out = bench::runIsql(database, stats + sql.repeated(kRuns));
        return bench::median(bench::isqlElapsedMs(out));
    };
    const double isqlToday = isqlMedian(listSql(yearList, kTodaysPlan, QStringLiteral("FIRST 1000 ")));
    const double isqlEarlier = isqlMedian(listSql(yearList, earlierPlan, QStringLiteral("FIRST 1000 ")));
    const double isqlPlanned = isqlMedian(listSql(yearList, plan, QStringLiteral("FIRST 1000 ")));
    // The first two plans are held to 0.3 of today's statement, while today's statement through
    // the module may take 1.2 times isql-fb's, as there both sides run with the same plan.
    bench::printRatio("module, the plan, median", planned, "isql-fb, today's SELECT FIRST 1000", isqlToday, 0.3);
    bench::printRatio("module, the plan before, median", earlier, "isql-fb, today's SELECT FIRST 1000", isqlToday, 0.3);
    bench::printRatio("module, today's statement, median", today, "isql-fb, today's SELECT FIRST 1000", isqlToday, 1.2);
    std::printf("  (isql-fb with the plan: %.1f ms, with the plan before: %.1f ms; today's statement with %s)\n",
                isqlPlanned, isqlEarlier, qPrintable(kTodaysPlan.plan));
    benchFirstScreen(database, yearList, plan, earlierPlan, isqlEarlier);
    std::printf("List of %s over %d (%d rows)\n", qPrintable(kSmallAccount), year, smallRows);
    // For a short list the aim is looser: up to twice today's statement, but no more than 1.2
    // times the plan before.
    bench::printRatio("module, the plan, median", smallPlanned, "module, today's statement", smallToday, 2.0);
    bench::printRatio("module, the plan, median", smallPlanned, "module, the plan before", smallEarlier, 1.2);
}

// The read-ahead of 200,000 rows (an account over its ten years) in the window, beside a bare list's.
void benchLongReadAhead(const QString& database) {
    testsupport::ScriptedDialogs dialogs;
    HostedModule hosted(database);
    const QDate today = QDate::currentDate();
    // Both ends count, so 3649 days back makes 3650 days, ten times 365.
    const browser::StatementFilter filter{kYearAccount, today.addDays(-3649), today};
    hosted.chooseAccount(filter.accountKey);
    browser::TFormPrincipal* window = hosted.window.get();
    window->showPeriod(filter.from, filter.to);
    Connection c(database);
    const store::TableIndexes indexes = store::readTableIndexes(c.database);
    const browser::ListPlan plan = listPlan(indexes, filter.accountKey);
    // Follows the openings of c.query from here on; built after the connection, it is destroyed
    // before it.
    browser::ListReadAhead bareReadAhead(c.query);
    std::printf("\n");
    bench::compareReadAhead(
        *window, [&] { window->ApplyFilter({}); }, bareReadAhead,
        [&] { browser::openStatementList(c.query, filter, plan); }, kPairs);
    if (!dialogs.messages.empty()) std::printf("  the module said: %s\n", qPrintable(dialogs.messages.front().text));
}

void benchRefresh(const QString& database) {
    Connection c(database);
    const store::TableIndexes indexes = store::readTableIndexes(c.database);
    // The number of values goes out through `values`, both lists together, so that the printed
    // line shows whether index skip and DISTINCT found equally many.
    const auto refresh = [&](store::ListRead histories, store::ListRead accounts, int count, int* values) {
        return bench::median(runs(count, [&] {
            return timeMs([&] {
                *values = int(store::distinctHistories(c.query, histories).size() +
                              store::distinctAccountKeys(c.query, accounts).size());
            });
        }));
    };
    using store::ListRead;
    int skipped = 0, distinct = 0;
    // Where an index is missing, that list is read by DISTINCT here too, and the ratio then says
    // little about index skip.
    const double fast = refresh(indexes.historiesByIndex ? ListRead::IndexSkip : ListRead::Distinct,
                                indexes.accountsByIndex ? ListRead::IndexSkip : ListRead::Distinct, kRuns, &skipped);
    const double slow = refresh(ListRead::Distinct, ListRead::Distinct, 5, &distinct);
    std::printf("\nHistories and tabs refresh (%d values by %s, %d by DISTINCT)\n", skipped,
                indexes.historiesByIndex && indexes.accountsByIndex ? "index skip" : "DISTINCT (indexes missing)",
                distinct);
    // The aim is a twentieth: 1000 ms by DISTINCT allow 50 ms here.
    bench::printRatio("index skip, median", fast, "the two DISTINCTs, median", slow, 0.05);
}

}  // namespace

int main(int argc, char** argv) {
    const QString mode = bench::chooseServerMode();
    // Only a default: a platform set by the caller stays, and it has to be in place before
    // QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QString database = bench::millionDatabase();
    std::printf("Server mode: %s\nDatabase: %s (%s)\n", qPrintable(mode), qPrintable(database),
                bench::scatteredLayout() ? "entries on scattered dates" : "entries in date order");
    benchStartup(database);
    benchList(database);
    benchLongReadAhead(database);
    benchRefresh(database);
    return 0;
}
