// The statement report's page model: grouping by date, subtotals, summary, pages and positions.
#include "page_query.h"
#include "report/statement_printing.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using browser::StatementRow;
using report::rowsIn;
using report::TFormImprimir;
using reporttest::bandNames;
using reporttest::describe;
using reporttest::itemsOf;
using reporttest::textsOf;

namespace {

// Lays out statement rows through the report form and checks which bands and texts come out, on
// which page and at which millimetre. Tests get their model from the fixture's prepare, which
// fills in the captions and panel figures, sets the paper and then lays out the rows; the page
// queries read the result. Expected horizontal places are scaled from the wider design to the A4
// band. The last test also takes pages one at a time from a row callback and holds them against
// the whole report.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 31);
// A fixed time keeps the footer text predictable, and its one-digit day, month, minute and second
// show that the format pads with zeros.
const QDateTime kPrepared(QDate(2024, 4, 2), QTime(14, 5, 9));

// Varies just the fields that grouping, subtotals and the tests' lookups depend on. The amount is
// given without a sign; situacao decides whether it adds to the subtotal ("C" and "*") or is taken
// off ("D").
StatementRow entry(QDate date, const QString& documento, double valor, const QString& situacao) {
    return {date,  documento, QStringLiteral("PIX RECEBIDO"), QStringLiteral("1234"),
            valor, situacao,  QStringLiteral("NÃO")};
}

// The layout was drawn for a 195.79 mm band; its columns are measured against A4's 190 mm.
constexpr double kNarrow = 190.0 / 195.79;
// Millimetres from the paper's edge of a position of the 195.79 mm layout: the bands start at the 10 mm margin.
constexpr double x(double designed) { return 10 + designed * kNarrow; }

// Portrait sizes in millimetres. Less a 10 mm margin on either side, A4 leaves the 190 mm band
// that the scaling above uses.
const QSizeF kA4(210, 297);
const QSizeF kLetter(215.9, 279.4);

class StatementLayout : public ::testing::Test {
protected:
    // The paper is set before the form prepares, because the model is laid out for that size and
    // reports it back as paperSize. The three amounts are finished texts for the summary and are
    // not derived from the rows, so a test can tell them apart from computed subtotals.
    report::PageModel prepare(const std::vector<StatementRow>& rows, bool balancesOpen, QSizeF paper = kA4) {
        fillStatementReport(form_, QStringLiteral("0001 - 12345-6"), kFirst, kLast, QStringLiteral("1.000,00"),
                            QStringLiteral("250,00"), QStringLiteral("75,00"), balancesOpen);
        form_.setPaper(paper);
        return form_.prepare(rowsIn(rows), kPrepared);
    }

    // GoogleTest builds a new fixture for each test, so tests share no form. Within a test prepare
    // may run several times on this one, so a new fill must fully replace the paper, figures and
    // panel state of the last.
    TFormImprimir form_;
};

const QDate kDay1(2024, 3, 5);
const QDate kDay2(2024, 3, 6);

// The first date holds one row of each situation and the second a lone debit, so one list covers a
// mixed sum, a negative sum and the change of date.
const std::vector<StatementRow> kTwoDays = {
    entry(kDay1, QStringLiteral("D-1"), 100.00, QStringLiteral("C")),
    entry(kDay1, QStringLiteral("D-2"), 30.00, QStringLiteral("D")),
    entry(kDay1, QStringLiteral("D-3"), 50.00, QStringLiteral("*")),
    entry(kDay2, QStringLiteral("D-4"), 1234.5, QStringLiteral("D")),
};

// First date: 100 - 30 + 50 = 120. Second date: 0 - 1234.5, which also proves that the sum starts
// afresh. The detail column prints amounts without a sign; the minus appears in the subtotal
// alone.
TEST_F(StatementLayout, SubtotalOfADateAddsCreditsAndBlockedAndSubtractsDebits) {
    const report::PageModel model = prepare(kTwoDays, true);
    EXPECT_EQ(textsOf(model, "QRExpr1"), QStringList({"120,00", "-1.234,50"}));
    EXPECT_EQ(textsOf(model, "QRDBText1"), QStringList({"100,00", "30,00", "50,00", "1.234,50"}));
}

TEST_F(StatementLayout, OpenPanelPrintsASubtotalAfterEachDateAndTheTotalsAtTheEnd) {
    const report::PageModel model = prepare(kTwoDays, true);
    ASSERT_EQ(model.pages.size(), 1u);
    // The order matters as much as the names: a date's subtotal comes before the next date's
    // heading, and the summary follows the last subtotal, ahead of the footer.
    EXPECT_EQ(bandNames(model),
              QStringList({"QRBand3", "QRGroup1", "DetailBand1", "DetailBand1", "DetailBand1", "QrSubTotal", "QRGroup1",
                           "DetailBand1", "QrSubTotal", "QrSaldos", "QRBand4"}));
    EXPECT_EQ(textsOf(model, "QRLabel2"), QStringList({"SUB-TOTAL:", "SUB-TOTAL:"}));
    EXPECT_EQ(textsOf(model, "QRLabel5"), QStringList({"TOTAL DO CRÉDITO :"}));
    EXPECT_EQ(textsOf(model, "QRLabel8"), QStringList({"TOTAL DO DÉBITO :"}));
    EXPECT_EQ(textsOf(model, "QRLabel10"), QStringList({"TOTAL BLOQUEADO :"}));
    EXPECT_EQ(textsOf(model, "QrCredito"), QStringList({"1.000,00"}));
    EXPECT_EQ(textsOf(model, "QrDebito"), QStringList({"250,00"}));
    EXPECT_EQ(textsOf(model, "QrBloqueado"), QStringList({"75,00"}));
    // A line along the top of each subtotal and of the summary, across the band.
    const auto& lines = model.pages[0].lines;
    // Two dates give two subtotal lines, and the summary adds the third. The count is asserted
    // first, since the loop below would pass on an empty list.
    ASSERT_EQ(lines.size(), 3u);
    for (const report::LineItem& line : lines) {
        EXPECT_NEAR(line.line.x1(), 10.0, 1e-9);
        EXPECT_NEAR(line.line.x2(), 200.0, 0.01);
        EXPECT_EQ(line.line.y1(), line.line.y2());
    }
}

// Closing the panel takes away whole bands, so their labels, values and lines must go as well,
// while the headings and entries stay as they are with the panel open.
TEST_F(StatementLayout, ClosedPanelPrintsHeaderDatesAndEntriesButNoSubtotalsOrSummary) {
    const report::PageModel model = prepare(kTwoDays, false);
    EXPECT_EQ(bandNames(model), QStringList({"QRBand3", "QRGroup1", "DetailBand1", "DetailBand1", "DetailBand1",
                                             "QRGroup1", "DetailBand1", "QRBand4"}));
    EXPECT_EQ(textsOf(model, "QrTitulo"), QStringList({"EXTRATO"}));
    EXPECT_EQ(textsOf(model, "QRDBText3"), QStringList({"05/03/2024", "06/03/2024"}));
    EXPECT_EQ(textsOf(model, "QRDBText4"), QStringList({"D-1", "D-2", "D-3", "D-4"}));
    EXPECT_EQ(textsOf(model, "QRDBText2"), QStringList({"C", "D", "*", "D"}));
    EXPECT_TRUE(textsOf(model, "QRLabel2").isEmpty());
    EXPECT_TRUE(textsOf(model, "QRExpr1").isEmpty());
    EXPECT_TRUE(textsOf(model, "QrCredito").isEmpty());
    EXPECT_TRUE(model.pages[0].lines.empty());
}

// Subtotals come from the rows, 30 + 15.50 giving -45,50, while the summary repeats the figures
// passed to prepare. These rows hold no credit, yet the credit total still reads 1.000,00.
TEST_F(StatementLayout, DebitOnlyListHasNegativeSubtotalsWhileTheSummaryShowsThePanelFigures) {
    const report::PageModel model =
        prepare({entry(kDay1, "A", 30.00, "D"), entry(kDay1, "B", 15.50, "D"), entry(kDay2, "C", 0.25, "D")}, true);
    EXPECT_EQ(textsOf(model, "QRExpr1"), QStringList({"-45,50", "-0,25"}));
    EXPECT_EQ(textsOf(model, "QrCredito"), QStringList({"1.000,00"}));
    EXPECT_EQ(textsOf(model, "QrDebito"), QStringList({"250,00"}));
    EXPECT_EQ(textsOf(model, "QrBloqueado"), QStringList({"75,00"}));
}

TEST_F(StatementLayout, HeaderNamesTheAccountAndThePeriodAndFooterThePreparationTimeAndPage) {
    const report::PageModel model = prepare(kTwoDays, false);
    EXPECT_EQ(textsOf(model, "QrConta"), QStringList({"Conta: 0001 - 12345-6"}));
    EXPECT_EQ(textsOf(model, "QrPeriodo"), QStringList({"De: 01/03/2024 até 31/03/2024"}));
    // Both the time and the page total reach the footer from outside the rows: the first is the
    // argument given to prepare, the second depends on how many pages the layout needed.
    EXPECT_EQ(textsOf(model, "QRSysData1"), QStringList({"Data/Hora: 02/04/2024 14:05:09"}));
    EXPECT_EQ(textsOf(model, "QRSysData2"), QStringList({"Página: 1 de 1"}));
    // The account stands left of the period, on its line.
    const report::TextItem* account = itemsOf(model, "QrConta").at(0);
    const report::TextItem* period = itemsOf(model, "QrPeriodo").at(0);
    EXPECT_NEAR(account->rect.top(), period->rect.top(), 1e-9);
    EXPECT_LT(account->rect.right(), period->rect.left());
}

// Both papers: title and period centred on the paper, every text inside the margins, and the
// column titles and one line's fields side by side without overlapping.
TEST_F(StatementLayout, TheLayoutFitsA4AndLetter) {
    for (const QSizeF paper : {kA4, kLetter}) {
        SCOPED_TRACE(testing::Message() << paper.width() << " mm wide");
        const report::PageModel model = prepare(kTwoDays, true, paper);
        ASSERT_EQ(model.paperSize, paper);
        for (const char* name : {"QrTitulo", "QrPeriodo"}) {
            // at(0) throws if the element printed nothing, so a missing title fails the test
            // instead of reading past an empty vector.
            const report::TextItem* item = itemsOf(model, name).at(0);
            EXPECT_NEAR(item->rect.center().x(), paper.width() / 2, 0.01) << name;
            // Centring alone would also hold for a text of no width, so a minimum width shows that
            // it was really measured.
            EXPECT_GT(item->rect.width(), 5.0) << name;
        }
        // The right limit follows the paper: 200 mm on A4 and 205.9 mm on Letter. The tiny slack
        // allows for floating-point rounding of texts that sit exactly on a margin.
        for (const report::TextItem& item : model.pages.at(0).texts) {
            EXPECT_GE(item.rect.left(), 10 - 1e-9) << item.element.toStdString();
            EXPECT_LE(item.rect.right(), paper.width() - 10 + 1e-9) << item.element.toStdString();
        }
        for (const QStringList& row :
             {QStringList{"QRLabel3", "QRLabel19", "QRLabel9", "QRLabel1", "QRLabel7", "QRLabel6"},
              QStringList{"QRDBText4", "QRDBText7", "QRDBText10", "QRDBText1", "QRDBText2", "QRDBText5"}}) {
            // Starts at 1 because each column is compared with the one to its left. The names must
            // therefore be listed in their printed order.
            for (qsizetype i = 1; i < row.size(); ++i) {
                const report::TextItem* before = itemsOf(model, row[i - 1].toLatin1()).at(0);
                const report::TextItem* after = itemsOf(model, row[i].toLatin1()).at(0);
                EXPECT_LE(before->rect.right(), after->rect.left() + 1e-9) << row[i - 1].toStdString();
            }
        }
    }
}

// No rows means no pages at all, not a page with just a header and footer, and an open panel does
// not bring one about for its summary. The document title is still set.
TEST_F(StatementLayout, EmptyListGivesNoPage) {
    for (bool open : {false, true}) {
        const report::PageModel model = prepare({}, open);
        EXPECT_TRUE(model.pages.empty()) << "balances open: " << open;
        EXPECT_EQ(model.title, "Extratos");
    }
}

TEST_F(StatementLayout, LongListRunsOverPagesWithHeaderFooterAndContinuedDatesHeadedAgain) {
    std::vector<StatementRow> rows;
    const int days = 6;
    // Fifty rows of 1.00 on each of six dates make every subtotal 50,00, so a sum restarted at a
    // page break would show. Numbering by day * 100 + i keeps the document numbers distinct.
    for (int day = 0; day < days; ++day)
        for (int i = 0; i < 50; ++i)
            rows.push_back(entry(kFirst.addDays(day), QString::number(day * 100 + i), 1.00, QStringLiteral("C")));
    const report::PageModel model = prepare(rows, true);

    // Between header and footer A4 has 277 - 19.05 - 5.29 = 252.66 mm. After one 5.56 mm date
    // heading that fits at most 54 lines of 4.50 mm, so 300 lines need at least 6 pages.
    ASSERT_GE(model.pages.size(), 6u);
    // The footer is tied to the bottom margin and not to the last band: 297 - 10 - 5.29 = 281.71
    // mm, even on a last page that is partly empty.
    const double footerTop = 297 - 10 - 5.29;
    int continuedPages = 0;
    // Last date headed on the page before. The next page compares its first heading with it to
    // tell a continued date from a new one.
    QString lastDate;
    for (std::size_t p = 0; p < model.pages.size(); ++p) {
        const report::Page& page = model.pages[p];
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        // Header, date heading and footer are the least a page can hold. The assertion also guards
        // the reads of bands[1] and of the two ends below.
        ASSERT_GE(page.bands.size(), 3u);
        EXPECT_EQ(page.bands.front().band, "QRBand3");
        EXPECT_NEAR(page.bands.front().rect.top(), 10.0, 1e-9);
        EXPECT_EQ(page.bands.back().band, "QRBand4");
        EXPECT_NEAR(page.bands.back().rect.top(), footerTop, 1e-9);
        EXPECT_NEAR(page.bands.back().rect.bottom(), 297 - 10, 1e-9);
        // Bands follow each other without overlapping and stay above the footer.
        for (std::size_t b = 1; b + 1 < page.bands.size(); ++b) {
            EXPECT_NEAR(page.bands[b].rect.top(), page.bands[b - 1].rect.bottom(), 1e-9) << b;
            EXPECT_LE(page.bands[b].rect.bottom(), footerTop + 1e-9) << b;
        }
        EXPECT_EQ(textsOf(page, "QRSysData2"),
                  QStringList({QStringLiteral("Página: %1 de %2").arg(p + 1).arg(model.pages.size())}));
        // Every page's list starts under a date: a new one, or the one the page before left
        // unfinished, marked as its continuation.
        EXPECT_EQ(page.bands[1].band, "QRGroup1");
        const QStringList dates = textsOf(page, "QRDBText3");
        ASSERT_FALSE(dates.isEmpty());
        const QStringList marks = textsOf(page, "QrContinuacao");
        // A page that opens with a new date must carry no mark. The first page has no predecessor,
        // so it is left out of the comparison.
        if (p > 0 && dates.front() == lastDate) {
            EXPECT_EQ(marks, QStringList{"(continuação)"});
            // Beside the date, on its line.
            const auto onPage = [&](const char* element) {
                return *std::find_if(page.texts.begin(), page.texts.end(),
                                     [&](const report::TextItem& item) { return item.element == element; });
            };
            EXPECT_GT(onPage("QrContinuacao").rect.left(), onPage("QRDBText3").rect.right());
            // Overlapping heights are enough here: the mark's top has to lie above the date's
            // bottom, and the two tops need not be equal.
            EXPECT_LT(onPage("QrContinuacao").rect.top(), onPage("QRDBText3").rect.bottom());
            ++continuedPages;
        } else {
            EXPECT_TRUE(marks.isEmpty());
        }
        lastDate = dates.back();
    }
    const QStringList bands = bandNames(model);
    // Repeated headings add to the date bands but not to the subtotals, so a date split over two
    // pages has two headings and still one subtotal.
    EXPECT_EQ(bands.count("QRGroup1"), days + continuedPages);
    EXPECT_EQ(bands.count("DetailBand1"), 300);
    EXPECT_EQ(bands.count("QrSubTotal"), days);
    EXPECT_EQ(bands.count("QrSaldos"), 1);
    // The subtotals cover each date whole, across the page break.
    EXPECT_EQ(textsOf(model, "QRExpr1"), QStringList(days, "50,00"));
    // Some date must have run over a page break for this test to mean anything.
    EXPECT_GT(continuedPages, 0);
}

// One expected place, with edges in millimetres from the paper's left side. The element also names
// the generated test case, so it must be unique in the list and made of characters that GoogleTest
// allows in names.
struct Placement {
    const char* element;
    double left;   // NaN: not checked
    double right;  // NaN: not checked
    double tolerance;
};
// Without this GoogleTest would show the struct as raw bytes. It finds the function by
// argument-dependent lookup, so it has to stay in Placement's namespace.
void PrintTo(const Placement& p, std::ostream* out) { *out << p.element; }

// NaN is unequal even to itself, so this mark has to be tested with std::isnan; a comparison with
// == would never match.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

// Joins the fixture's prepare with a parameter, so each placement runs as its own test on a fresh
// form.
class StatementPlacement : public StatementLayout, public ::testing::WithParamInterface<Placement> {};

// The places of the 195.79 mm layout, measured against the narrower band.
INSTANTIATE_TEST_SUITE_P(
    Elements, StatementPlacement,
    ::testing::Values(  // clang-format off
        Placement{"QRDBText1",  kAny,      x(161.39),          1e-6},
        Placement{"QRDBText4",  x(1.32),   x(1.32 + 63.50),    1e-6},
        Placement{"QRDBText7",  x(66.67),  x(66.67 + 57.15),   1e-6},
        Placement{"QRDBText2",  x(162.98), x(162.98 + 12.96),  1e-6},
        Placement{"QRDBText5",  x(177.80), x(177.80 + 15.88),  1e-6},
        Placement{"QRDBText3",  10.0,      kAny,               1e-6},
        Placement{"QRExpr1",    kAny,      x(160.60),          1e-6},
        Placement{"QRLabel2",   x(116.95), kAny,               1e-6},
        Placement{"QrCredito",  x(54.50),  kAny,               1e-6},
        Placement{"QRSysData1", x(2.65),   kAny,               1e-6},
        Placement{"QRSysData2", kAny,      x(194.47),          1e-6},
        // Auto widths as measured on the screen: the padded column titles underline their
        // columns, and the three captions end just before their values.
        Placement{"QRLabel3",   x(1.32),   x(1.32 + 63.50),    0.6},
        Placement{"QRLabel19",  x(66.67),  x(66.67 + 55.03),   0.6},
        Placement{"QRLabel5",   x(17.46),  x(53.44),           1.5},
        Placement{"QRLabel8",   x(19.84),  x(53.44),           1.5},
        Placement{"QRLabel10",  x(16.93),  x(53.44),           1.5}),  // clang-format on
    [](const auto& info) { return std::string(info.param.element); });

// The panel is open because the subtotal and summary elements print no other way. Every printing
// of the element is checked, four for QRDBText1, whose right edge belongs at 10 + 161.39 * 190 /
// 195.79, about 166.62 mm.
TEST_P(StatementPlacement, ElementSitsWhereDesigned) {
    const report::PageModel model = prepare(kTwoDays, true);
    const auto items = itemsOf(model, GetParam().element);
    // An element that never printed would otherwise pass, as the loop would have nothing to check.
    ASSERT_FALSE(items.empty());
    for (const report::TextItem* item : items) {
        if (!std::isnan(GetParam().left)) {
            EXPECT_NEAR(item->rect.left(), GetParam().left, GetParam().tolerance);
        }
        if (!std::isnan(GetParam().right)) {
            EXPECT_NEAR(item->rect.right(), GetParam().right, GetParam().tolerance);
        }
    }
}

TEST_F(StatementLayout, BandsSpanThePaperBetweenTheMarginsWithTheirHeights) {
    const report::PageModel model = prepare(kTwoDays, true);
    // Heights are the design's own figures: the narrower band scales horizontal places but not
    // vertical ones. A band missing from this map makes at() throw, so a new band needs an entry
    // here.
    const std::map<QString, double> heights = {{"QRBand3", 19.05},     {"QRGroup1", 5.56},   {"DetailBand1", 4.50},
                                               {"QrSubTotal", 4.7625}, {"QrSaldos", 15.875}, {"QRBand4", 5.29}};
    for (const report::BandItem& band : model.pages.at(0).bands) {
        EXPECT_DOUBLE_EQ(band.rect.left(), 10.0) << band.band.toStdString();
        EXPECT_NEAR(band.rect.width(), 190.0, 0.01) << band.band.toStdString();
        EXPECT_NEAR(band.rect.height(), heights.at(band.band), 1e-9) << band.band.toStdString();
    }
    // Detail fields are 3.97 mm high at the top of their line.
    for (const report::TextItem* item : itemsOf(model, "QRDBText7")) EXPECT_NEAR(item->rect.height(), 3.97, 1e-9);
}

// The preview's pages: counted over the structure of the rows alone (date, amount, situation;
// the texts left blank, as the list is then read), each laid out on its own, in any order.
TEST_F(StatementLayout, PagesLaidOutOneByOneAreThoseOfTheWholeReport) {
    // linesPerDay gives the number of rows for consecutive dates, the first entry standing for
    // kFirst.
    struct Case {
        const char* name;
        bool balancesOpen;
        std::vector<int> linesPerDay;
    };
    // The mixed days put breaks at different points of a date. One day of 400 lines, at no more
    // than 54 to a page, spans at least 8 pages. In the last case a day takes 5.56 + 4.50 + 4.7625
    // = 14.8225 mm, so at most 17 fit a page. Its vector needs parentheses, since braces would
    // make two entries, 130 and 1.
    const std::vector<Case> cases = {
        {"days running onto the next page, subtotals", true, {50, 50, 3, 120, 1, 49, 50}},
        {"the same without the balances panel", false, {50, 50, 3, 120, 1, 49, 50}},
        {"a day over several pages", true, {400}},
        {"one line a day", true, std::vector<int>(130, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StatementRow> rows;
        // Steps of 1000 keep document numbers distinct across days of up to 400 lines, and the
        // changing amounts and situations make a misplaced row visible.
        for (std::size_t day = 0; day < c.linesPerDay.size(); ++day)
            for (int i = 0; i < c.linesPerDay[day]; ++i)
                rows.push_back(entry(kFirst.addDays(qint64(day)), QString::number(day * 1000 + i), 10.0 + i,
                                     QStringList{"C", "D", "*"}[i % 3]));
        const report::PageModel whole = prepare(rows, c.balancesOpen);
        // The callback reads rows by reference, so the list must outlive the paged report.
        // Returning false past the last index marks the end of the list. Other parts than Printed
        // get blank texts, so a page count that relied on them could come out different from the
        // whole report's.
        const auto paged = form_.paged(
            [&](std::size_t index, report::RowPart part, StatementRow& row) {
                if (index >= rows.size()) return false;
                row = part == report::RowPart::Printed
                          ? rows[index]
                          : StatementRow{rows[index].data, {}, {}, {}, rows[index].valor, rows[index].situacao, {}};
                return true;
            },
            kPrepared);
        // Pagination comes first: the page count and the single pages are asked for after it has
        // succeeded. An equal count also keeps the indexes below valid for both reports.
        ASSERT_TRUE(paged->paginate());
        ASSERT_EQ(paged->pageCount(), whole.pages.size());
        ASSERT_GT(whole.pages.size(), 2u);
        QStringList continued;
        // Runs from the last page to the first, so a page cannot lean on the one before it having
        // been laid out. The decrement inside the condition lets the unsigned index reach 0 and
        // stop without wrapping round.
        for (std::size_t i = whole.pages.size(); i-- > 0;) {
            const report::Page page = paged->page(i);
            EXPECT_EQ(describe(page), describe(whole.pages[i])) << "page " << i + 1;
            // The comparison above would also hold if both reports printed the same wrong number,
            // so the footer is checked against the index and count themselves.
            EXPECT_EQ(textsOf(page, "QRSysData2"),
                      QStringList({QStringLiteral("Página: %1 de %2").arg(i + 1).arg(whole.pages.size())}));
            continued << textsOf(page, "QrContinuacao");
        }
        // A day of one line never goes on onto the next page.
        EXPECT_EQ(continued.isEmpty(), c.linesPerDay.size() == 130);
    }
}

}  // namespace
