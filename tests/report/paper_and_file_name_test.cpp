// The report's paper (the printer's default, else the user's country) and the PDF file name it offers.
#include "report/paper.h"
#include "report/statement_printing.h"

#include <gtest/gtest.h>

namespace {

using report::Paper;
using report::statementPdfName;

// Runs two pure functions over tables of cases: the choice of paper from a printer default and a
// locale, and the building of a PDF name from an account and a period. Each failure carries its
// row's name or account, so a broken case can be told from its neighbours.
TEST(ReportPaper, ThePrintersDefaultWhenA4OrLetterElseTheCountrys) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale germany(QLocale::German, QLocale::Germany);
    const struct {
        const char* name;
        // Empty means there is no printer default. A default other than A4 or Letter counts the
        // same way: Legal in Brazil falls back to the country's A4.
        std::optional<QPageSize::PageSizeId> printer;
        QLocale locale;
        Paper expected;
    } cases[] = {
        {"no printer, Brazil", std::nullopt, brazil, Paper::A4},
        {"no printer, Germany", std::nullopt, germany, Paper::A4},
        {"no printer, United States", std::nullopt, us, Paper::Letter},
        {"A4 printer in the United States", QPageSize::A4, us, Paper::A4},
        {"Letter printer in Brazil", QPageSize::Letter, brazil, Paper::Letter},
        {"Legal printer in Brazil", QPageSize::Legal, brazil, Paper::A4},
    };
    for (const auto& c : cases) EXPECT_EQ(report::choosePaper(c.printer, c.locale), c.expected) << c.name;

    EXPECT_EQ(report::paperSize(Paper::A4), QSizeF(210, 297));
    // Letter is 8.5 by 11 inches, so its millimetres are a conversion and get a tolerance, while
    // A4 is whole millimetres and compared exactly.
    EXPECT_NEAR(report::paperSize(Paper::Letter).width(), 215.9, 0.1);
    EXPECT_NEAR(report::paperSize(Paper::Letter).height(), 279.4, 0.1);
}

TEST(ReportPdfName, AccountAndPeriodInASafeFileName) {
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    // A run of characters outside ASCII letters, digits and underscore becomes one hyphen, and
    // hyphens at the ends are dropped: "../../etc/passwd" gives "etc-passwd". When nothing is
    // left, as with " - ", the account goes together with its separator, so no double hyphen
    // remains.
    const struct {
        const char* account;
        const char* expected;
    } cases[] = {
        {"0001 - 12345-6", "extrato-0001-12345-6-2024-03-01-2024-03-31.pdf"},
        {"../../etc/passwd", "extrato-etc-passwd-2024-03-01-2024-03-31.pdf"},
        {"AG:1*?\"<>|\\CONTA", "extrato-AG-1-CONTA-2024-03-01-2024-03-31.pdf"},
        {"São_1", "extrato-S-o_1-2024-03-01-2024-03-31.pdf"},
        {" - ", "extrato-2024-03-01-2024-03-31.pdf"},
        {"", "extrato-2024-03-01-2024-03-31.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementPdfName(QString::fromUtf8(c.account), from, to), QLatin1String(c.expected)) << c.account;
}

}  // namespace
