// Start-up, the list of one account and year, and the refresh of histories and tabs, on a million
// entries, beside isql-fb running today's statements and beside the plain DISTINCTs. Prints each
// figure with its reference and ratio; run it by hand (see the README).
#include "bench_support.h"
#include "browser/filter_query.h"
#include "browser/main_window.h"
#include "browser/statement_model.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "module/startup.h"
#include "scripted_dialogs.h"
#include "store/statement_lists.h"
#include "store/table_indexes.h"
#include "window_controls.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLocale>
#include <QTabBar>
#include <cstdio>
#include <functional>
#include <memory>

using testsupport::control;

namespace {

constexpr int kRuns = 9;
// Figures set beside their reference: medians of five pairs.
constexpr int kPairs = 5;
const QString kFirstAccount = QStringLiteral("0000 - 12345-0");
const QString kYearAccount = QStringLiteral("0001 - 12345-1");
const QString kSmallAccount = QStringLiteral("0009 - 99999-9");
// The plan the engine gives today's statement on a database without the (DATA, HISTORICO) index:
// the reference. (Where that index exists, the engine's own choice depends on its statistics.)
const QString kTodaysPlan = QStringLiteral("PLAN SORT (EXTRATOS INDEX (IDX_EXTRATOS_DATA, IDX_EXTRATOS_CONTA))");

double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double> runs(int count, const std::function<double()>& run) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back(run());
    return times;
}

QString sqlDate(QDate date) { return date.toString(u"''yyyy-MM-dd''"); }

// The statement of the list as isql-fb runs it, its values written in.
QString listSql(const browser::StatementFilter& filter, const QString& plan, const QString& first = {}) {
    QString sql = browser::statementFilterSql(filter, plan).join(u'\n');
    sql.insert(int(QStringLiteral("SELECT ").size()), first);
    sql.replace(QStringLiteral(":XCONTA"), u'\'' + filter.accountKey + u'\'');
    sql.replace(QStringLiteral(":XDATA1"), sqlDate(filter.from));
    sql.replace(QStringLiteral(":XDATA2"), sqlDate(filter.to));
    return sql + QStringLiteral(";\n");
}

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

void benchStartup(const QString& database) {
    std::printf("\nStart-up: CallProc until the grid has rows (histories, tabs, today's list of %s)\n",
                qPrintable(kFirstAccount));
    testsupport::ScriptedDialogs dialogs;
    int rows = 0;
    const auto startModule = [&] {
        QWidget host;
        host.resize(1024, 700);
        host.show();
        browser::TFormPrincipal* window = nullptr;
        const double ms = timeMs([&] {
            window = module::openModuleWindow(
                {QStringLiteral("Extratos"), &host, 1, database, QStringLiteral("SYSDBA"), {}});
            while (control<browser::StatementModel>(*window, "DS_Extratos")->rowCount() == 0 &&
                   dialogs.messages.empty() && !control<fb::Query>(*window, "Qry_Extratos")->allFetched())
                QApplication::processEvents();
        });
        rows = control<browser::StatementModel>(*window, "DS_Extratos")->rowCount();
        delete window;
        return ms;
    };
    // What the module asks of the engine, without the window: the attachment, the indexes it
    // may use, both lists by their reads and today's list of the first account opened.
    const QDate today = QDate::currentDate();
    const auto sameStatements = [&] {
        return timeMs([&] {
            Connection c(database);
            const store::TableIndexes indexes = store::readTableIndexes(c.database);
            using store::ListRead;
            store::distinctHistories(c.query, indexes.historiesByIndex ? ListRead::IndexSkip : ListRead::Distinct);
            const QStringList keys =
                store::distinctAccountKeys(c.query, indexes.accountsByIndex ? ListRead::IndexSkip : ListRead::Distinct);
            browser::openStatementList(c.query, {keys.value(0), today, today},
                                       browser::statementListPlan(indexes.dateHistoryIndex, indexes.accountKeyIndex));
        });
    };
    std::vector<double> module, engine;
    for (int i = 0; i < kPairs; ++i) {
        module.push_back(startModule());
        engine.push_back(sameStatements());
    }
    if (!dialogs.messages.empty()) std::printf("  the module said: %s\n", qPrintable(dialogs.messages.front().text));
    const QString script = QStringLiteral(
                               "SELECT DISTINCT HISTORICO FROM EXTRATOS ORDER BY HISTORICO;\n"
                               "SELECT DISTINCT AG ||' - '|| CONTA AS AG_CONTA FROM EXTRATOS ORDER BY 1;\n") +
                           listSql({kFirstAccount, today, today}, kTodaysPlan);
    const auto isql = runs(kRuns, [&] {
        double ms = 0;
        bench::runIsql(database, script, &ms);
        return ms;
    });
    std::printf("  (%d rows in the grid; isql-fb's times are its whole run, attachment included, as CallProc's are)\n",
                rows);
    bench::printRatio("start-up, median", bench::median(module), "isql-fb, today's three statements",
                      bench::median(isql), 0.2);
    bench::printSpread("start-up, median (min-max)", module, "the same statements on a bare connection", engine, 1.2);
}

// The window's list of `filter`, ApplyFilter until it returns with the rows it shows first, in
// turns with the list's first chunk opened on a bare connection.
void benchFirstScreen(const QString& database, const browser::StatementFilter& filter, const QString& plan,
                      double isqlMs) {
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    host.resize(1024, 700);
    host.show();
    std::unique_ptr<browser::TFormPrincipal> window(
        module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, database, QStringLiteral("SYSDBA"), {}}));
    auto* tabs = control<QTabBar>(*window, "TabConta");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == filter.accountKey) tabs->setCurrentIndex(i);
    control<QDateEdit>(*window, "Data2")->setDate(filter.to);
    control<QDateEdit>(*window, "Data1")->setDate(filter.from);
    Connection c(database);
    // The rows are in the grid at its reset; the handler then reads the figures of the line under it.
    auto* model = control<browser::StatementModel>(*window, "DS_Extratos");
    QElapsedTimer sinceApply;
    double modelledMs = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset,
                     [&] { modelledMs = double(sinceApply.nsecsElapsed()) / 1e6; });
    std::vector<double> shown, modelled, chunk;
    int rows = 0;
    for (int i = 0; i < kPairs; ++i) {
        sinceApply.start();
        shown.push_back(timeMs([&] { window->ApplyFilter({}); }));
        modelled.push_back(modelledMs);
        rows = control<browser::StatementModel>(*window, "DS_Extratos")->rowCount();
        chunk.push_back(timeMs([&] { browser::openStatementList(c.query, filter, plan); }));
    }
    std::printf("  the window's list shows %d rows first%s\n", rows,
                dialogs.messages.empty()
                    ? ""
                    : qPrintable(QStringLiteral(" (it said: %1)").arg(dialogs.messages.front().text)));
    bench::printSpread("window's list, its first rows in the grid", modelled,
                       "a bare list opened with its first 1000 rows", chunk, 1.0);
    bench::printRatio("window's list, its first rows in the grid, median", bench::median(modelled),
                      "isql-fb, SELECT FIRST 1000, the plan", isqlMs, 0.3);
    bench::printSpread("window's list, ApplyFilter whole (with the line's figures)", shown,
                       "a bare list opened with its first 1000 rows", chunk, 1.0);
    bench::printRatio("window's list, ApplyFilter whole, median", bench::median(shown),
                      "isql-fb, SELECT FIRST 1000, the plan", isqlMs, 0.3);
}

void benchList(const QString& database) {
    const int year = QDate::currentDate().year() - 2;
    const browser::StatementFilter yearList{kYearAccount, QDate(year, 1, 1), QDate(year, 12, 31)};
    const browser::StatementFilter smallList{kSmallAccount, QDate(year, 1, 1), QDate(year, 12, 31)};
    double planned = 0, today = 0, smallPlanned = 0, smallToday = 0;
    int yearRows = 0, smallRows = 0;
    QString plan;
    {
        Connection c(database);
        const store::TableIndexes indexes = store::readTableIndexes(c.database);
        plan = browser::statementListPlan(indexes.dateHistoryIndex, indexes.accountKeyIndex);
        const auto open = [&](const browser::StatementFilter& filter, const QString& withPlan, int* rows) {
            return bench::median(runs(kRuns, [&] {
                const double ms = timeMs([&] { browser::openStatementList(c.query, filter, withPlan); });
                *rows = c.query.rowCount();
                return ms;
            }));
        };
        planned = open(yearList, plan, &yearRows);
        today = open(yearList, kTodaysPlan, &yearRows);
        smallPlanned = open(smallList, plan, &smallRows);
        smallToday = open(smallList, kTodaysPlan, &smallRows);
        c.query.close();
    }
    std::printf("\nList of %s over %d, first rows (%d read at open); %s\n", qPrintable(kYearAccount), year, yearRows,
                plan.isEmpty() ? "no plan: the indexes are missing" : qPrintable(plan));
    const QString stats = QStringLiteral("SET STATS ON;\n");
    const auto isqlMedian = [&](const QString& sql) {
        const QString out = bench::runIsql(database, stats + sql.repeated(kRuns));
        return bench::median(bench::isqlElapsedMs(out));
    };
    const double isqlToday = isqlMedian(listSql(yearList, kTodaysPlan, QStringLiteral("FIRST 1000 ")));
    const double isqlPlanned = isqlMedian(listSql(yearList, plan, QStringLiteral("FIRST 1000 ")));
    bench::printRatio("module, the plan, median", planned, "isql-fb, today's SELECT FIRST 1000", isqlToday, 0.3);
    bench::printRatio("module, today's statement, median", today, "isql-fb, today's SELECT FIRST 1000", isqlToday, 1.2);
    std::printf("  (isql-fb with the plan: %.1f ms; today's statement with %s)\n", isqlPlanned,
                qPrintable(kTodaysPlan));
    benchFirstScreen(database, yearList, plan, isqlPlanned);
    std::printf("List of %s over %d (%d rows)\n", qPrintable(kSmallAccount), year, smallRows);
    bench::printRatio("module, the plan, median", smallPlanned, "module, today's statement", smallToday, 2.0);
}

void benchRefresh(const QString& database) {
    Connection c(database);
    const store::TableIndexes indexes = store::readTableIndexes(c.database);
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
    const double fast = refresh(indexes.historiesByIndex ? ListRead::IndexSkip : ListRead::Distinct,
                                indexes.accountsByIndex ? ListRead::IndexSkip : ListRead::Distinct, kRuns, &skipped);
    const double slow = refresh(ListRead::Distinct, ListRead::Distinct, 5, &distinct);
    std::printf("\nHistories and tabs refresh (%d values by %s, %d by DISTINCT)\n", skipped,
                indexes.historiesByIndex && indexes.accountsByIndex ? "index skip" : "DISTINCT (indexes missing)",
                distinct);
    bench::printRatio("index skip, median", fast, "the two DISTINCTs, median", slow, 0.05);
}

}  // namespace

int main(int argc, char** argv) {
    const QString mode = bench::chooseServerMode();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const QString database = bench::millionDatabase();
    std::printf("Server mode: %s\nDatabase: %s (%s)\n", qPrintable(mode), qPrintable(database),
                bench::scatteredLayout() ? "entries on scattered dates" : "entries in date order");
    benchStartup(database);
    benchList(database);
    benchRefresh(database);
    return 0;
}
