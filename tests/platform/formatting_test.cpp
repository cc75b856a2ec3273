// Amounts and dates under Brazilian regional settings (set by the test main).
#include "platform/formatting.h"

#include <gtest/gtest.h>

namespace {

// Compares the exact text of formatted amounts, short dates and log moments with what the
// Brazilian settings should give.
TEST(Formatting, AmountsFollowThePattern) {
    // Rounding comes before grouping and sign: 999.999 carries over to 1.000,00 and gains a
    // separator, and -0.004 becomes zero without its minus.
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {1234567.5, "1.234.567,50"}, {0.0, "0,00"},   {-1234.5, "-1.234,50"},    {0.005, "0,01"}, {-0.004, "0,00"},
        {999.999, "1.000,00"},       {12.3, "12,30"}, {1e9, "1.000.000.000,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::formatAmount(c.value).toStdString(), c.shown) << c.value;
}

TEST(Formatting, ShortDateIsDayMonthYear) {
    EXPECT_EQ(platform::formatShortDate(QDate(2005, 1, 31)), QStringLiteral("31/01/2005"));
}

TEST(Formatting, LogMomentLeavesOutMidnight) {
    EXPECT_EQ(platform::formatLogDateTime(QDateTime(QDate(2026, 12, 22), QTime(0, 0))), QStringLiteral("22/12/2026"));
    // Single digits are padded, so 14:05:09 and not 14:5:9.
    EXPECT_EQ(platform::formatLogDateTime(QDateTime(QDate(2026, 12, 22), QTime(14, 5, 9))),
              QStringLiteral("22/12/2026 14:05:09"));
}

}  // namespace
