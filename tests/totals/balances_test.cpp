// Balances carried forward from the account's balance row to the period, and the period's sums.
#include "totals/balances.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"
#include "statement_rows.h"
#include "temp_database.h"

#include <gtest/gtest.h>

namespace {

using totalstest::kAccount;

using testsupport::march;

const QString kNoBalanceRow = QStringLiteral("0002 - 777");

// Base date 10 March: blocked 100, released 1000, which already hold the entries of 10 March. An
// entry on every day around it, so that a roll-forward or roll-back that starts or ends one day
// off changes the result. Balances at the end of each day: 9th (97, 990), 10th (100, 1000),
// 11th (101, 1014), 12th (101, 994), 13th (101, 1034).
class BalancesTest : public testing::Test {
protected:
    void SetUp() override {
        totalstest::insertBalance(db, {100, 1000, march(10)});
        totalstest::insertEntries(db, {
                                          {march(10), "Depósito", 7, "C"},
                                          {march(10), "Desbloqueio de depósito 2", 3, "C"},
                                          {march(10), "Depósito bloqueado", 6, "*"},
                                          {march(11), "Depósito", 10, "C"},
                                          {march(11), "Desbloqueio de depósito 1", 4, "C"},
                                          {march(11), "Depósito bloqueado", 5, "*"},
                                          {march(12), "Cheque", 20, "D"},
                                          {march(13), "Depósito", 40, "C"},
                                          {QDate(2000, 1, 1), "Depósito", 50, "C", "0002", "777"},
                                          {march(9), "Cheque", 8, "D", "0002", "777"},
                                          {march(11), "Cheque", 10, "D", "0002", "777"},
                                      });
        db.connect(database);
    }

    testsupport::TempDatabase db;
    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query general{database, transaction};
};

struct BalanceCase {
    const char* name;
    QString account;
    QDate first, last;
    totals::Totals expected;
};

const BalanceCase kCases[] = {
    // No roll-forward; the period's unblocking credit of 4 moves from blocked to released.
    {"FirstDayIsTheDayAfterTheBase", kAccount, march(11), march(13), {50, 20, 101, 1034, 1135}},
    // The roll-forward covers 11 March alone.
    {"FirstDayIsTwoDaysAfterTheBase", kAccount, march(12), march(13), {40, 20, 101, 1034, 1135}},
    {"FirstDayIsTwoDaysAfterTheBaseOneDayPeriod", kAccount, march(12), march(12), {0, 20, 101, 994, 1095}},
    // A period that begins on or before the base date rolls the base back to the day before it,
    // blocked and unblocking entries included, so that its entries count once.
    {"PeriodBeginsOnTheBaseDate", kAccount, march(10), march(11), {17, 0, 101, 1014, 1115}},
    {"PeriodEndsOnTheBaseDate", kAccount, march(1), march(10), {7, 0, 100, 1000, 1100}},
    {"PeriodAroundTheBaseDate", kAccount, march(9), march(12), {17, 20, 101, 994, 1095}},
    {"PeriodEndsBeforeTheBaseDate", kAccount, march(1), march(9), {0, 0, 97, 990, 1087}},
    {"SameEndAsAPeriodAfterTheBase", kAccount, march(1), march(13), {57, 20, 101, 1034, 1135}},
    // The roll-forward runs up to the day before the first date; the period sums nothing.
    {"FirstDateAfterLastDate", kAccount, march(13), march(12), {0, 0, 101, 994, 1095}},
    {"PeriodWithoutEntriesShowsTheRolledBalances",
     kAccount,
     QDate(2024, 4, 1),
     QDate(2024, 4, 30),
     {0, 0, 101, 1034, 1135}},
    // Bases 0 at the origin of the date scale: every earlier entry is rolled forward.
    {"NoBalanceRow", kNoBalanceRow, march(11), march(11), {0, 10, 0, 32, 32}},
};

TEST_F(BalancesTest, RollsTheBaseForwardToThePeriod) {
    for (const BalanceCase& c : kCases) {
        const totals::Totals t = totals::computeBalances(database, general, c.account, c.first, c.last);
        EXPECT_DOUBLE_EQ(t.credit, c.expected.credit) << c.name;
        EXPECT_DOUBLE_EQ(t.debit, c.expected.debit) << c.name;
        EXPECT_DOUBLE_EQ(t.blocked, c.expected.blocked) << c.name;
        EXPECT_DOUBLE_EQ(t.released, c.expected.released) << c.name;
        EXPECT_DOUBLE_EQ(t.total, c.expected.total) << c.name;
    }
}

TEST_F(BalancesTest, AMissingBalanceTableRaisesInsteadOfReadingZero) {
    db.exec(QStringLiteral("DROP TABLE EXTRATO_SALDOS"));
    EXPECT_THROW(totals::computeBalances(database, general, kAccount, march(11), march(13)), platform::AppError);
}

}  // namespace
