// The list reads ahead in turns of the event loop, up to its cap; the document search uses what
// was read, finishes the reading itself when it comes first, and a new list stops the old one's.
#include "statement_window.h"

#include "browser/filter_query.h"
#include "browser/locate.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "firebird/query.h"
#include "temp_database.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using browser::ListReadAhead;
using browser::StatementFilter;

// Must be longer than what one turn of the event loop reads, yet within the default cap, because
// the tests expect a partial read after one turn and a complete one at the end.
constexpr int kLongList = 30'000;
constexpr int kShortList = 3'000;
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);
// The account key joins branch and account with " - ", so these match the values that
// SetUpTestSuite passes to fill().
const StatementFilter kLong{QStringLiteral("0001 - 1"), kFrom, kTo};
const StatementFilter kShort{QStringLiteral("0002 - 2"), kFrom, kTo};

// Documents 0 to count - 1 in list order, 5-digit histories: the list reads them in that order.
void fill(const testsupport::TempDatabase& db, const QString& ag, const QString& conta, int count, int firstDocument) {
    // The date offset is an integer division that spreads the rows over the year: with 30,000 rows
    // the last one gets 29,999 * 365 / 30,000 = 364 days, 30 December, still inside the period.
    // Many rows share a day, and there the zero-padded history keeps them in numeric order. The
    // chained arg() calls fill the lowest remaining marker first, so their order matters.
    db.exec(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
            "  WHILE (i < %1) DO BEGIN\n"
            "    INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)\n"
            "    VALUES (DATE '2024-01-01' + :i * 365 / %1, '0101', LPAD(%4 + :i, 17, '0'), 'H' || LPAD(:i, 5, '0'),\n"
            "            1, 'C', 'NÃO', '%2', '%3');\n"
            "    i = i + 1;\n"
            "  END\n"
            "END")
            .arg(count)
            .arg(ag, conta)
            .arg(firstDocument));
}

// Gives a number the form in which the list holds it, so it can be both searched for and compared
// with a DOCUMENTO value.
QString document(int number) { return browser::documentKey(QString::number(number)); }

// Turns of the event loop until the read-ahead stops; a bound keeps a broken one from hanging.
bool untilStopped(const ListReadAhead& readAhead) {
    // The bound counts turns, not time, since processEvents() returns even when nothing is
    // pending. Reaching it with the reading still going gives false, which callers assert on.
    for (int turn = 0; turn < 100'000 && readAhead.running(); ++turn) QCoreApplication::processEvents();
    return !readAhead.running();
}

// The filled database is built once for the suite and the tests only read it, while connection,
// list, read-ahead and counters are new for each test. Nothing starts the read-ahead explicitly:
// it watches the list it was given and begins when open() leaves rows unread.
class ReadAhead : public testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new testsupport::TempDatabase;
        fill(*db, QStringLiteral("0001"), QStringLiteral("1"), kLongList, 0);
        // Documents start at 500,000 so that the two accounts share none, and a value read from
        // the list shows which account it came from.
        fill(*db, QStringLiteral("0002"), QStringLiteral("2"), kShortList, 500'000);
    }
    static void TearDownTestSuite() { delete db; }

    void SetUp() override {
        db->connect(connection);
        QObject::connect(&readAhead, &ListReadAhead::finished, [this] { ++finished; });
        // Both ends of the range are included, hence the + 1. The chunk read by the opening itself
        // is not signalled, so `fetched` counts only what came after it.
        QObject::connect(&list, &fb::Query::rowsFetched, [this](int from, int to) { fetched += to - from + 1; });
    }
    void open(const StatementFilter& filter) { browser::openStatementList(list, filter); }

    static testsupport::TempDatabase* db;
    fb::Database connection;
    // The order of these members matters: each is built from those above it, and destruction runs
    // the other way, so the read-ahead goes before its list and the list before its transaction.
    fb::Transaction transaction{connection};
    fb::Query list{connection, transaction};
    ListReadAhead readAhead{list};
    int finished = 0;
    int fetched = 0;
};

testsupport::TempDatabase* ReadAhead::db = nullptr;

TEST_F(ReadAhead, ReadsTheListToItsEndInTurnsOfTheEventLoop) {
    open(kLong);
    EXPECT_EQ(list.rowCount(), fb::Query::kFetchChunk);
    ASSERT_TRUE(readAhead.running());
    QCoreApplication::processEvents();
    EXPECT_GT(list.rowCount(), fb::Query::kFetchChunk);
    EXPECT_LT(list.rowCount(), kLongList) << "one turn reads one short slice, not the whole list";
    ASSERT_TRUE(untilStopped(readAhead));
    EXPECT_EQ(list.rowCount(), kLongList);
    EXPECT_TRUE(list.allFetched());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(list.currentRow(), 0) << "reading ahead does not move the current row";

    // The search then reads nothing more.
    fetched = 0;
    // Documents of this account start at 0, so a document's number is also its row.
    EXPECT_EQ(browser::findDocument(list, document(kLongList - 1)), kLongList - 1);
    EXPECT_EQ(fetched, 0);
}

// The search needs the last row while the read-ahead is still under way. It must read the
// remainder without fetching a row twice, and the read-ahead must still report its end, once.
TEST_F(ReadAhead, ASearchWhileItRunsFinishesTheReadingItself) {
    open(kLong);
    QCoreApplication::processEvents();
    ASSERT_TRUE(readAhead.running());
    EXPECT_EQ(browser::findDocument(list, document(kLongList - 1)), kLongList - 1);
    EXPECT_EQ(list.rowCount(), kLongList);
    ASSERT_TRUE(untilStopped(readAhead));
    EXPECT_EQ(list.rowCount(), kLongList);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(fetched, kLongList - fb::Query::kFetchChunk) << "every row read once";
}

TEST_F(ReadAhead, ANewListStopsTheOldListsReadingAndReadsItsOwn) {
    open(kLong);
    QCoreApplication::processEvents();
    ASSERT_TRUE(readAhead.running());
    open(kShort);
    ASSERT_TRUE(untilStopped(readAhead));
    EXPECT_EQ(list.rowCount(), kShortList);
    EXPECT_EQ(finished, 1) << "the old list never finished";
    const int column = list.columnIndex(QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(list.value(0, column).toString(), document(500'000));
    EXPECT_EQ(list.value(kShortList - 1, column).toString(), document(500'000 + kShortList - 1));

    // A list that closes (its transaction ends, a failed filter) stops at once.
    open(kLong);
    ASSERT_TRUE(readAhead.running());
    // Ending the transaction closes the list under the read-ahead, which must stop without another
    // turn of the event loop and without counting as finished.
    transaction.restart();
    EXPECT_FALSE(readAhead.running());
    EXPECT_THROW(
        open(StatementFilter{kLong.accountKey, kFrom, kTo, {}, browser::Situation::All, QStringLiteral("1,5")}),
        platform::AppError);
    EXPECT_FALSE(readAhead.running());
    EXPECT_EQ(finished, 1);
}

TEST_F(ReadAhead, StopsAtItsCapAndTheSearchReadsBeyondIt) {
    // Set before opening, since reading starts with the list. Reaching the cap also emits
    // finished(), so that signal alone does not mean that all rows were read; allFetched() tells
    // the two apart.
    readAhead.setCap(5'000);
    open(kLong);
    ASSERT_TRUE(untilStopped(readAhead));
    EXPECT_EQ(list.rowCount(), 5'000);
    EXPECT_FALSE(list.allFetched());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(browser::findDocument(list, document(kLongList - 1)), kLongList - 1);
    EXPECT_EQ(list.rowCount(), kLongList);
    // A list no longer than its first chunk has nothing to read ahead.
    readAhead.setCap(ListReadAhead::kDefaultCap);
    // January holds the short list's rows with i * 365 / 3000 up to 30, which is i from 0 to 254:
    // 255 rows, few enough for the opening to fetch them all.
    open(StatementFilter{kShort.accountKey, kFrom, QDate(2024, 1, 31)});
    EXPECT_TRUE(list.allFetched());
    EXPECT_FALSE(readAhead.running());
}

// Here `db` is the base fixture's own database, new for each test, so every test fills it before
// opening the window.
class ReadAheadWindow : public browsertest::StatementWindowTest {};

TEST_F(ReadAheadWindow, TheGridGrowsWithTheRowsReadAndTheButtonFindsTheLast) {
    fill(db, QStringLiteral("0001"), QStringLiteral("12345-6"), kLongList, 0);
    openWindow(kFrom, kTo);
    window->show();
    ASSERT_TRUE(untilStopped(*control<browser::ListReadAhead>(*window, "listReadAhead")));
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), kLongList);
    // The answer has to be registered before the click that asks for it. The number is typed
    // without leading zeros, while the stored document has 17 digits.
    dialogs.answerInput(QString::number(kLongList - 1));
    control<QToolButton>(*window, "SpeedButton2")->click();
    EXPECT_EQ(currentRow(), kLongList - 1);
    EXPECT_EQ(gridCurrentRow(), kLongList - 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReadAheadWindow, ShowsTheFirstScreenAtOnceAndTellsTheGridOfTheRestInFewAnnouncements) {
    fill(db, QStringLiteral("0001"), QStringLiteral("12345-6"), kLongList, 0);
    openWindow(kFrom, kTo);
    auto* model = control<browser::StatementModel>(*window, "DS_Extratos");
    auto* list = control<fb::Query>(*window, "Qry_Extratos");
    // Checked before the test runs the event loop, so only what the opening itself read is there.
    EXPECT_EQ(list->rowCount(), ListReadAhead::kFirstScreen);
    EXPECT_EQ(model->rowCount(), ListReadAhead::kFirstScreen);
    window->show();
    // Connected after the opening, so both counters cover only the rows read ahead.
    int fetches = 0, announcements = 0;
    QObject::connect(list, &fb::Query::rowsFetched, [&] { ++fetches; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++announcements; });
    ASSERT_TRUE(untilStopped(*control<browser::ListReadAhead>(*window, "listReadAhead")));
    EXPECT_EQ(model->rowCount(), kLongList);
    EXPECT_LT(announcements, fetches) << "rows read ahead are announced together";
    // The scrollbar reaches the last row once the grid has laid itself out.
    auto* grid = control<QTableView>(*window, "RxDBGrid1");
    QScrollBar* bar = grid->verticalScrollBar();
    // The bar counts in rows, so its maximum plus one page equals the row count. The grid updates
    // it in later turns of the event loop, which is why this waits.
    for (int turn = 0; turn < 1000 && bar->maximum() + bar->pageStep() != kLongList; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum() + bar->pageStep(), kLongList);
}

// After one turn the query can hold more rows than the model has announced. Going to the query's
// last row must bring the model up to it, or the grid would have no index to make current.
TEST_F(ReadAheadWindow, TheGridFollowsToARowReadAheadButNotAnnouncedYet) {
    fill(db, QStringLiteral("0001"), QStringLiteral("12345-6"), kLongList, 0);
    openWindow(kFrom, kTo);
    window->show();
    QCoreApplication::processEvents();
    auto* list = control<fb::Query>(*window, "Qry_Extratos");
    // Makes sure the row chosen next lies beyond the first screen, which the model knew from the
    // start.
    ASSERT_GT(list->rowCount(), ListReadAhead::kFirstScreen);
    const int row = list->rowCount() - 1;
    dialogs.answerInput(QString::number(row));
    control<QToolButton>(*window, "SpeedButton2")->click();
    EXPECT_EQ(currentRow(), row);
    EXPECT_EQ(gridCurrentRow(), row);
    EXPECT_GT(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), row);
}

}  // namespace
