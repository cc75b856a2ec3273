// The four period sums and the formulas that turn them into totals and balances.
#include "totals/totals.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"
#include "statement_rows.h"
#include "temp_database.h"

#include <gtest/gtest.h>

namespace {

using totalstest::Entry;
using totalstest::kAccount;

using testsupport::march;
// Midnight at the start of the day. An end date passed this way must still take in the entries of
// that day, which the case with both ends included checks.
QDateTime at(QDate day) { return QDateTime(day, QTime(0, 0)); }

// For tests that make several calls or break the database. They share one connection and one
// query, as the main window does with its general query; the table of cases opens new ones for
// each case instead.
class CalcTotalsTest : public testing::Test {
protected:
    void SetUp() override { db.connect(database); }

    totals::Totals calc(const QString& account, QDate start, QDate end, double blockedBase, double releasedBase) {
        return totals::CalcTotals(general, account, at(start), at(end), blockedBase, releasedBase);
    }

    // The order matters: the transaction is built on the database and the query on both, and
    // destruction runs the other way round, ending with the temporary database.
    testsupport::TempDatabase db;
    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query general{database, transaction};
};

// Compares field by field, so a failure tells which sum is wrong and, through the name, in which
// case.
void expectTotals(const totals::Totals& actual, const totals::Totals& expected, const char* name) {
    EXPECT_DOUBLE_EQ(actual.credit, expected.credit) << name;
    EXPECT_DOUBLE_EQ(actual.debit, expected.debit) << name;
    EXPECT_DOUBLE_EQ(actual.blocked, expected.blocked) << name;
    EXPECT_DOUBLE_EQ(actual.released, expected.released) << name;
    EXPECT_DOUBLE_EQ(actual.total, expected.total) << name;
}

// The entries are stored first, then summed for the account key from start to end inclusive. The
// expected values stand in the order credit, debit, blocked, released, total.
struct CalcCase {
    const char* name;
    std::vector<Entry> entries;
    const char* account;
    QDate start, end;
    double blockedBase, releasedBase;
    totals::Totals expected;
};

// Built at the first call and shared by the runs for both character sets. In "Formulas" the
// blocked balance is 1000 + 25 - 30 = 995 and the released one 500 + 100 + 30 - 40 = 590, together
// 1585. In the case with both ends included, the credit of 10 and the debits 7 + 20 = 27 turn 500
// into 483; an entry from a neighbouring day or the other account would show up in one of the
// sums.
const std::vector<CalcCase>& calcCases() {
    static const std::vector<CalcCase> cases{
        {"Formulas",
         {{march(5), "Depósito", 100, "C"},
          {march(6), "Desbloqueio de depósito 0042", 30, "C"},
          {march(7), "Cheque", 40, "D"},
          {march(8), "Depósito bloqueado", 25, "*"}},
         "0001 - 12345-6",
         march(1),
         march(31),
         1000,
         500,
         // The unblocking credit is no new credit, moves 30 out of the blocked balance, and counts
         // once in the released one.
         {100, 40, 995, 590, 1585}},
        {"LowerCaseUnblockingHistoryIsAnOrdinaryCredit",
         {{march(6), "desbloqueio de depósito 0042", 30, "C"}},
         "0001 - 12345-6",
         march(1),
         march(31),
         1000,
         500,
         {30, 0, 1000, 530, 1530}},
        {"UnaccentedUnblockingHistoryIsAnOrdinaryCredit",
         {{march(6), "Desbloqueio de deposito 0042", 30, "C"}},
         "0001 - 12345-6",
         march(1),
         march(31),
         1000,
         500,
         {30, 0, 1000, 530, 1530}},
        {"BlockedEntryWithUnblockingHistoryIsAnOrdinaryBlockedEntry",
         {{march(6), "Desbloqueio de depósito 0042", 30, "*"}},
         "0001 - 12345-6",
         march(1),
         march(31),
         1000,
         500,
         {0, 0, 1030, 500, 1530}},
        {"BothEndsIncludedOtherDaysAndAccountsLeftOut",
         {{QDate(2024, 2, 29), "Depósito", 1, "C"},
          {march(1), "Depósito", 10, "C"},
          {march(10), "Pagto D'Ávila", 7, "D"},
          {march(31), "Cheque", 20, "D"},
          {QDate(2024, 4, 1), "Depósito", 1000, "C"},
          {march(15), "Depósito", 5000, "C", "0002", "777"},
          {march(15), "Depósito bloqueado", 300, "*", "0002", "777"}},
         "0001 - 12345-6",
         march(1),
         march(31),
         0,
         500,
         {10, 27, 0, 483, 483}},
        {"FirstDateAfterLastDateSumsNothing",
         {{march(5), "Depósito", 100, "C"}, {march(7), "Cheque", 40, "D"}},
         "0001 - 12345-6",
         march(31),
         march(1),
         1000,
         500,
         {0, 0, 1000, 500, 1500}},
        {"ApostropheInTheAccountKey",
         {{march(5), "Depósito", 10, "C", "00'1", "9"}, {march(5), "Depósito", 99, "C"}},
         "00'1 - 9",
         march(1),
         march(31),
         0,
         0,
         {10, 0, 0, 10, 10}},
        {"NoEntriesKeepTheBases", {}, "0001 - 12345-6", march(1), march(31), -12.5, 7, {0, 0, -12.5, 7, -5.5}},
    };
    return cases;
}

// Every case gets a database of its own, so that entries of an earlier case under the same account
// key cannot enter its sums.
void expectCase(testsupport::Charset charset, const CalcCase& c) {
    testsupport::TempDatabase db(charset);
    totalstest::insertEntries(db, c.entries);
    fb::Database database;
    db.connect(database);
    fb::Transaction transaction(database);
    fb::Query general(database, transaction);
    // The account key is read as UTF-8, the encoding in which insertEntries() also reads the
    // branch and account of the rows, so the two match.
    expectTotals(totals::CalcTotals(general, QString::fromUtf8(c.account), at(c.start), at(c.end), c.blockedBase,
                                    c.releasedBase),
                 c.expected, c.name);
}

// The accented history "Desbloqueio de depósito" must be recognised after its conversion to the
// database's character set. The unaccented and lower-case variants must not be, and so count as
// ordinary credits.
TEST(CalcTotals, SumsEachClassOfTheAccountsEntriesInThePeriod) {
    for (const CalcCase& c : calcCases()) expectCase(testsupport::Charset::Win1252, c);
}

// Databases of the old clients have the character set NONE: the accented pattern must match
// there as well.
TEST(CalcTotals, SumsTheSameInADatabaseWithoutCharacterSet) {
    for (const CalcCase& c : calcCases()) expectCase(testsupport::Charset::None, c);
}

// Both calls go through the same query and transaction. If the second still read the snapshot of
// the first, it would return a credit of 100 and no debit instead of 150 and 30.
TEST_F(CalcTotalsTest, EachCallSeesWhatIsCommittedAtThatMoment) {
    totalstest::insertEntries(db, {{march(5), "Depósito", 100, "C"}});
    EXPECT_DOUBLE_EQ(calc(kAccount, march(1), march(31), 0, 0).credit, 100);
    // Committed by another connection after the general transaction began.
    totalstest::insertEntries(db, {{march(6), "Depósito", 50, "C"}, {march(6), "Cheque", 30, "D"}});
    const totals::Totals later = calc(kAccount, march(1), march(31), 0, 0);
    EXPECT_DOUBLE_EQ(later.credit, 150);
    EXPECT_DOUBLE_EQ(later.debit, 30);
}

TEST_F(CalcTotalsTest, AFailingSumRaisesTheDatabaseError) {
    // The table goes before the first calculation, so the failure comes from the sum's own query.
    // It has to surface as an AppError, since zero sums would look like an account without
    // entries.
    db.exec(QStringLiteral("DROP TABLE EXTRATOS"));
    EXPECT_THROW(calc(kAccount, march(1), march(31), 0, 0), platform::AppError);
}

}  // namespace
