// The band layout engine on a small report of its own: auto widths and alignment, page breaks,
// headings kept with their first line, running sums per group, per page and overall.
#include "page_query.h"
#include "report/layout.h"
#include "report/report.h"
#include "report/report_band.h"
#include "report/report_element.h"

#include <gtest/gtest.h>
#include <random>

using namespace report;
using reporttest::bandNames;
using reporttest::describe;
using reporttest::itemsOf;
using reporttest::textsOf;

namespace {

// One line of the source: the key that forms the groups, the text that the four detail fields
// share, and the amount for the sums.
struct Row {
    int group = 0;
    QString text;
    double value = 0;
};

// Paper 100 x 60 mm with 10 mm margins: 5 mm header and footer leave 30 mm, six 5 mm bands.
class SmallReport {
public:
    // Builds the bands from the top of the page to its foot. The lambdas capture `this` and read
    // row_, so they give the values of whichever row the loader fetched last, and the object must
    // stay where it is while its report is used.
    SmallReport() : report_(QStringLiteral("Small")) {
        report_.setPaperSize({100, 60});
        const Font font{QStringLiteral("Arial"), 8};
        auto* header = new ReportBand(QStringLiteral("Header"), BandKind::PageHeader, 5, &report_);
        auto* title =
            new ReportElement(QStringLiteral("Title"), header,
                              {.autoWidth = true, .centerOnBand = true, .align = Align::Center, .font = font});
        title->setText(QStringLiteral("Small report"));

        groupHeader = new ReportBand(QStringLiteral("GroupHeader"), BandKind::GroupHeader, 5, &report_);
        // A change of this value from one row to the next ends a group and starts another.
        groupHeader->setGroupExpression([this] { return QVariant(row_.group); });
        field("GroupKey", groupHeader, {.left = 0, .autoWidth = true, .font = font},
              [this] { return QString::number(row_.group); });

        // Four fields show the same text, each placed in another way, so one row shows how each
        // alignment behaves.
        detail = new ReportBand(QStringLiteral("Detail"), BandKind::Detail, 5, &report_);
        field("Left", detail, {.left = 5, .autoWidth = true, .font = font}, [this] { return row_.text; });
        // The box ends at 70 mm in the band, 80 on paper with the margin; wider text has to grow
        // to the left.
        field("Right", detail, {.left = 60, .width = 10, .autoWidth = true, .align = Align::Right, .font = font},
              [this] { return row_.text; });
        // Created after "Right" although it stands to its left; this order decides which of two
        // overlapping texts gets the background.
        field("Centre", detail, {.left = 45, .width = 10, .autoWidth = true, .align = Align::Center, .font = font},
              [this] { return row_.text; });
        // No automatic width: the only detail field whose box stays as given and cuts its text.
        field("Fixed", detail, {.left = 70, .width = 8, .align = Align::Right, .font = font},
              [this] { return row_.text; });

        // The three sums below are built alike; the band that each stands in decides whether it
        // runs over a group, the whole report or a page.
        groupFooter = new ReportBand(QStringLiteral("GroupFooter"), BandKind::GroupFooter, 5, &report_);
        sum("GroupSum", groupFooter);
        auto* summary = new ReportBand(QStringLiteral("Summary"), BandKind::Summary, 5, &report_);
        sum("TotalSum", summary);
        auto* footer = new ReportBand(QStringLiteral("Footer"), BandKind::PageFooter, 5, &report_);
        sum("PageSum", footer);
        auto* page = new ReportElement(QStringLiteral("Page"), footer, {.left = 60, .autoWidth = true, .font = font},
                                       SystemData{SystemValue::PageNumber});
        // The text of a system field is what goes before its value: "p. " gives "p. 1".
        page->setText(QStringLiteral("p. "));
        auto* pageOf =
            new ReportElement(QStringLiteral("PageOf"), footer,
                              {.left = 70, .width = 10, .autoWidth = true, .align = Align::Right, .font = font},
                              SystemData{SystemValue::PageOfPages});
        pageOf->setText(QStringLiteral("p. "));
        // Printed only where the heading is repeated for a group that began on an earlier page.
        auto* mark = new ReportElement(QStringLiteral("Mark"), groupHeader,
                                       {.left = 10, .autoWidth = true, .font = font}, ContinuedMark{});
        mark->setText(QStringLiteral("(cont.)"));
    }

    // Lays out all pages in one call. `rows` is needed only until it returns, so a temporary list
    // will do.
    PageModel layout(const std::vector<Row>& rows) { return layoutReport(report_, loader(rows), kPrepared); }
    // The layout keeps a loader that refers to `rows`, so the caller's vector must live as long as
    // the result; a temporary would leave it dangling. It also shares report_ and row_ with
    // layout().
    std::unique_ptr<PagedLayout> paged(const std::vector<Row>& rows) {
        return std::make_unique<PagedLayout>(report_, loader(rows), kPrepared);
    }

    // Kept for the tests that change a height or the repeated heading; they must do so before they
    // lay out.
    ReportBand* groupHeader;
    ReportBand* detail;
    ReportBand* groupFooter;

private:
    // A fixed time of preparation, so that two layouts of the same rows cannot differ by the
    // clock.
    static inline const QDateTime kPrepared{QDate(2024, 1, 2), QTime(3, 4, 5)};

    // Copies the row asked for into row_, where the fields read it, and returns false past the
    // end. Rows are found by index, not one after another, so a layout may begin at a later page
    // or go back.
    RowLoader loader(const std::vector<Row>& rows) {
        return [this, &rows](std::size_t index, RowPart) {
            if (index >= rows.size()) return false;
            row_ = rows[index];
            return true;
        };
    }

    void field(const char* name, ReportBand* band, const ElementFormat& format, std::function<QString()> value) {
        new ReportElement(QString::fromLatin1(name), band, format, RowField{std::move(value)});
    }
    // Adds a sum of row_.value, written as a plain number: 28, not 28,00.
    void sum(const char* name, ReportBand* band) {
        new ReportElement(QString::fromLatin1(name), band, {.left = 30, .autoWidth = true, .font = {}},
                          RunningSum{[this] { return row_.value; }, [](double v) { return QString::number(v); }});
    }

    Report report_;
    Row row_;
};

// `count` equal rows of one group, so the sums are easy to foretell: rows(2, 2, 10) adds up to 20.
std::vector<Row> rows(int group, int count, double value = 1) {
    return std::vector<Row>(count, Row{group, QStringLiteral("x"), value});
}

// Puts two lists together; `a` is taken by value, so the caller's list does not change.
std::vector<Row> operator+(std::vector<Row> a, const std::vector<Row>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Compares a short and a long text in the same fields: the width follows the text while the edge
// or centre named by the alignment stays in place.
TEST(LayoutEngine, AutoWidthKeepsTheEdgeItsAlignmentNames) {
    SmallReport small;
    const PageModel model = small.layout({{1, QStringLiteral("1"), 0}, {1, QStringLiteral("1.000.000,00"), 0}});
    const auto left = itemsOf(model, "Left");
    const auto right = itemsOf(model, "Right");
    const auto centre = itemsOf(model, "Centre");
    ASSERT_EQ(left.size(), 2u);
    for (const auto* items : {&left, &right, &centre})
        EXPECT_GT((*items)[1]->rect.width(), (*items)[0]->rect.width() * 3);  // measured, not fixed
    for (int i = 0; i < 2; ++i) {
        // Positions are on paper, the 10 mm margin included: 10 + 5 = 15 for the left edge, 10 +
        // 60 + 10 = 80 for the right one, and 10 + 45 + 10 / 2 = 60 for the centre.
        EXPECT_DOUBLE_EQ(left[i]->rect.left(), 15);
        EXPECT_DOUBLE_EQ(right[i]->rect.right(), 80);
        EXPECT_DOUBLE_EQ(centre[i]->rect.center().x(), 60);
        EXPECT_FALSE(left[i]->clip);
    }
    const auto title = itemsOf(model, "Title").at(0);
    // The middle of the band is that of the paper, 100 / 2 = 50.
    EXPECT_DOUBLE_EQ(title->rect.center().x(), 50);
    // A fixed width keeps its box and cuts what does not fit.
    for (const TextItem* item : itemsOf(model, "Fixed")) {
        // 10 + 70 = 80, and 8 wide. Top and height are taken from the item itself, so only the
        // horizontal box is checked.
        EXPECT_EQ(item->rect, QRectF(80, item->rect.top(), 8, item->rect.height()));
        EXPECT_TRUE(item->clip);
    }
}

TEST(LayoutEngine, OpaqueElementPaintsABackgroundOnlyOverEarlierText) {
    SmallReport small;
    // The long amount widens "Right" leftwards into the box of "Centre", which comes after it.
    const PageModel model = small.layout({{1, QStringLiteral("1"), 0}, {1, QStringLiteral("1.000.000,00"), 0}});
    const auto right = itemsOf(model, "Right");
    const auto centre = itemsOf(model, "Centre");
    // The rest proves nothing unless the two texts really overlap in the second row.
    ASSERT_TRUE(right[1]->rect.intersects(centre[1]->rect));
    EXPECT_TRUE(centre[1]->background);
    // In the first row both texts are one digit and stay apart, so the same element gets no
    // background there.
    EXPECT_FALSE(centre[0]->background);
    for (const char* name : {"Left", "Right", "Fixed", "GroupKey"})
        for (const TextItem* item : itemsOf(model, name)) EXPECT_FALSE(item->background) << name;
}

TEST(LayoutEngine, GroupHeadingIsNotLeftAloneAtThePageFoot) {
    SmallReport small;
    // Without footers the second heading would come right after the fourth line, with 5 mm left on
    // the page.
    small.groupFooter->setHeight(0);
    // Page 1: heading and four lines fill 25 of 30 mm; the next heading would fit, its line not.
    const PageModel model = small.layout(rows(1, 4) + rows(2, 2));
    ASSERT_EQ(model.pages.size(), 2u);
    EXPECT_EQ(bandNames(model.pages[0]),
              QStringList({"Header", "GroupHeader", "Detail", "Detail", "Detail", "Detail", "Footer"}));
    // The heading has moved to the page of its first line: 5 mm are enough for it, but heading and
    // line need 10.
    EXPECT_EQ(bandNames(model.pages[1]),
              QStringList({"Header", "GroupHeader", "Detail", "Detail", "Summary", "Footer"}));
}

// A group that runs over a page end goes on without a heading, and each sum starts anew only at
// the turn of its own band.
TEST(LayoutEngine, ContinuedGroupHasNoSecondHeadingAndSumsRestartAsDesigned) {
    SmallReport small;
    // Group 1: eight lines of 1 (heading and five lines fill page 1), group 2: two lines of 10.
    const PageModel model = small.layout(rows(1, 8) + rows(2, 2, 10));
    ASSERT_EQ(model.pages.size(), 3u);
    // Six bands of 5 mm fill the 30 mm: three lines and the footer of group 1, then the heading
    // and first line of group 2.
    EXPECT_EQ(bandNames(model.pages[1]),
              QStringList({"Header", "Detail", "Detail", "Detail", "GroupFooter", "GroupHeader", "Detail", "Footer"}));
    EXPECT_EQ(bandNames(model.pages[2]), QStringList({"Header", "Detail", "GroupFooter", "Summary", "Footer"}));
    EXPECT_EQ(textsOf(model, "GroupKey"), QStringList({"1", "2"}));
    // 8 is 5 lines from page 1 and 3 from page 2: a page break does not reset the sum of a group.
    EXPECT_EQ(textsOf(model, "GroupSum"), QStringList({"8", "20"}));
    // Per page in the page footer, over the whole report in the summary.
    EXPECT_EQ(textsOf(model, "PageSum"), QStringList({"5", "13", "10"}));
    // 8 + 20 over all rows, untouched by the turns of groups and pages.
    EXPECT_EQ(textsOf(model, "TotalSum"), QStringList({"28"}));
    EXPECT_EQ(textsOf(model, "Page"), QStringList({"p. 1", "p. 2", "p. 3"}));
    // No heading was repeated, so nothing is marked as continued.
    EXPECT_TRUE(textsOf(model, "Mark").isEmpty());
}

TEST(LayoutEngine, ARepeatedGroupHeadingStartsEachPageItsGroupGoesOnTo) {
    SmallReport small;
    small.groupHeader->setRepeatedOnNewPage(true);
    // Page 1: heading and five lines; page 2: the heading again, three lines and the footer; the
    // second group's heading and line do not fit under it.
    const PageModel model = small.layout(rows(1, 8) + rows(2, 2, 10));
    ASSERT_EQ(model.pages.size(), 3u);
    // These bands take 25 mm. The 5 mm left would hold the next heading but not its line, so both
    // go to page 3.
    EXPECT_EQ(bandNames(model.pages[1]),
              QStringList({"Header", "GroupHeader", "Detail", "Detail", "Detail", "GroupFooter", "Footer"}));
    EXPECT_EQ(bandNames(model.pages[2]),
              QStringList({"Header", "GroupHeader", "Detail", "Detail", "GroupFooter", "Summary", "Footer"}));
    // Group 1 is named twice, once on each of its pages.
    EXPECT_EQ(textsOf(model, "GroupKey"), QStringList({"1", "1", "2"}));
    EXPECT_TRUE(textsOf(model.pages[0], "Mark").isEmpty());
    // The mark stands on page 2 alone; the heading on page 3 begins a new group.
    EXPECT_EQ(textsOf(model.pages[1], "Mark"), QStringList({"(cont.)"}));
    EXPECT_TRUE(textsOf(model.pages[2], "Mark").isEmpty());
    // The heading printed again is no turn of its band: the group's sum goes on.
    EXPECT_EQ(textsOf(model, "GroupSum"), QStringList({"8", "20"}));
    // Both lines of 10 are now on page 3, which gives 3 and 20 where the test without repeated
    // headings has 13 and 10.
    EXPECT_EQ(textsOf(model, "PageSum"), QStringList({"5", "3", "20"}));
}

TEST(LayoutEngine, PageOfPagesCountsThePagesAndKeepsItsAlignedEdge) {
    SmallReport small;
    const PageModel model = small.layout(rows(1, 8) + rows(2, 2, 10));
    // The total is known only when the last page is laid out, yet page 1 has to show it.
    EXPECT_EQ(textsOf(model, "PageOf"), QStringList({"p. 1 de 3", "p. 2 de 3", "p. 3 de 3"}));
    const TextItem* pageOf = itemsOf(model, "PageOf").at(0);
    const TextItem* page = itemsOf(model, "Page").at(0);
    // 10 + 70 + 10 = 90: the right edge holds for the text with its total, which is longer than
    // "p. 1" and so needs the wider box checked next.
    EXPECT_DOUBLE_EQ(pageOf->rect.right(), 90);
    EXPECT_GT(pageOf->rect.width(), page->rect.width() * 1.5);
    EXPECT_TRUE(small.layout({}).pages.empty());
}

TEST(LayoutEngine, HiddenBandsTakeNoSpaceAndEmptySourceNoPage) {
    SmallReport small;
    EXPECT_TRUE(small.layout({}).pages.empty());
    // A height of 0 hides a band: it is missing from the page's list of bands, while the groups
    // still change beneath it.
    small.groupHeader->setHeight(0);
    small.groupFooter->setHeight(0);
    const PageModel model = small.layout(rows(1, 2) + rows(2, 2));
    EXPECT_EQ(bandNames(model), QStringList({"Header", "Detail", "Detail", "Detail", "Detail", "Summary", "Footer"}));
    // 10 mm margin and 5 mm header: the first line starts at 15, with no gap for the hidden
    // heading.
    EXPECT_DOUBLE_EQ(model.pages[0].bands[1].rect.top(), 15);
    EXPECT_EQ(textsOf(model, "TotalSum"), QStringList({"4"}));
}

// Pages laid out one at a time, in any order, from where the pagination saw them begin, against
// the whole layout in one pass.
struct LazyCase {
    const char* name;
    std::vector<Row> rows;
    bool repeatHeading = true;
    double detailHeight = 5;
    double groupFooterHeight = 5;
};
void PrintTo(const LazyCase& c, std::ostream* out) { *out << c.name; }

class LazyLayout : public ::testing::TestWithParam<LazyCase> {};

// Seven rows to a group, but at multiples of 23 the key is one higher. Row 23 has key 4 between
// rows 22 and 24 with key 3, so it cuts that group and stands alone. The texts have one to three
// digits and the values run from -2 to 2, so sums also fall.
std::vector<Row> varied(int count) {
    std::vector<Row> made;
    for (int i = 0; i < count; ++i)
        made.push_back({i / 7 + (i % 23 == 0), QString::number(i * 37 % 1000), i % 5 - 2.0});
    return made;
}

// After the rows come the repeated heading, the height of a line and that of the group footer:
// `true, 5, 0` hides the footers, and a 35 mm line is taller than the 30 mm a page offers.
INSTANTIATE_TEST_SUITE_P(Cases, LazyLayout,
                         ::testing::Values(LazyCase{"OneRow", rows(1, 1)},
                                           LazyCase{"GroupRunsOntoTwoPages", rows(1, 8) + rows(2, 2, 10)},
                                           LazyCase{"ContinuedGroupNotHeadedAgain", rows(1, 8) + rows(2, 2, 10), false},
                                           LazyCase{"HeadingKeptWithItsLine", rows(1, 4) + rows(2, 2), true, 5, 0},
                                           LazyCase{"FooterAloneOnTheNextPage", rows(1, 5) + rows(2, 3)},
                                           LazyCase{"SummaryOnANewPage", rows(1, 3) + rows(2, 1)},
                                           LazyCase{"GroupLongerThanSeveralPages", rows(1, 40) + rows(2, 1, 3)},
                                           LazyCase{"LineTallerThanThePage", rows(1, 3) + rows(2, 2), true, 35},
                                           LazyCase{"ManyGroupsOfEverySize", varied(400)},
                                           LazyCase{"ManyGroupsNoFooters", varied(400), true, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lays out the rows in one pass, then paginates the same report in slices and asks for its pages
// out of order; each must equal the one of the whole layout.
TEST_P(LazyLayout, PagesLaidOutAloneAreThoseOfTheWholeLayout) {
    SmallReport small;
    // The settings must be in place before both layouts, which share this report.
    small.groupHeader->setRepeatedOnNewPage(GetParam().repeatHeading);
    small.detail->setHeight(GetParam().detailHeight);
    small.groupFooter->setHeight(GetParam().groupFooterHeight);
    const PageModel whole = small.layout(GetParam().rows);
    ASSERT_FALSE(whole.pages.empty());

    // The pagination in slices as short as can be: one clock reading at a time.
    const auto paged = small.paged(GetParam().rows);
    // paginate() returns false while rows are left. With no time allowed, each call gives up the
    // first time it looks at the clock.
    int slices = 0;
    while (!paged->paginate(std::chrono::nanoseconds(0))) ++slices;
    // Up to 64 rows must be done within the first call: 41 rows give no unfinished slice, 400 give
    // at least one.
    EXPECT_EQ(slices > 0, GetParam().rows.size() > 64);
    EXPECT_EQ(paged->rowsPaginated(), GetParam().rows.size());
    // Fatal, because the loops below use the indexes of one layout for the other.
    ASSERT_EQ(paged->pageCount(), whole.pages.size());

    std::vector<std::size_t> order(whole.pages.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;  // last first
    // A fixed seed, so a failure comes back with the same order of pages.
    std::mt19937 shuffle(42);
    std::shuffle(order.begin(), order.end(), shuffle);
    order.push_back(order.front());  // a page asked for again
    // A page laid out after a later one must not carry over sums or a group from it; this is where
    // such a leftover would show.
    for (std::size_t index : order)
        EXPECT_EQ(describe(paged->page(index)), describe(whole.pages[index])) << "page " << index + 1;
    // A run of pages in one pass, as a printer asks for a range.
    if (whole.pages.size() >= 3) {
        // Leaves out the first and the last page: of five pages it takes indexes 1 to 3, hence the
        // i + 1 in the comparison.
        const std::vector<Page> middle = paged->pages(1, whole.pages.size() - 2);
        ASSERT_EQ(middle.size(), whole.pages.size() - 2);
        for (std::size_t i = 0; i < middle.size(); ++i)
            EXPECT_EQ(describe(middle[i]), describe(whole.pages[i + 1])) << "page " << i + 2;
    }
}

TEST(LazyLayoutLimits, NoPagesBeforeThePaginationEndsAndNoPageBeyondTheLast) {
    SmallReport small;
    // Named, not passed as a temporary, because the layout refers to the vector until the test
    // ends.
    const std::vector<Row> many = rows(1, 200);
    const auto paged = small.paged(many);
    // 200 rows are more than one slice without time can take, so the layout is left half paginated
    // for the next two checks.
    EXPECT_FALSE(paged->paginate(std::chrono::nanoseconds(0)));
    EXPECT_FALSE(paged->paginated());
    EXPECT_THROW(paged->pageCount(), std::logic_error);
    // Without a limit it goes on from where the slice stopped and runs to the end.
    EXPECT_TRUE(paged->paginate());
    // Indexes start at 0, so the page count itself is the first one past the end.
    EXPECT_THROW(paged->page(paged->pageCount()), std::out_of_range);
    const std::vector<Row> none;
    const auto empty = small.paged(none);
    EXPECT_TRUE(empty->paginate());
    // A source without rows is paginated with success and has no page, not one empty page.
    EXPECT_EQ(empty->pageCount(), 0u);
}

}  // namespace
