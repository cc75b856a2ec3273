// The band layout: page header and footer on every page, groups on a key with their footers,
// detail lines, the summary, and page breaks where the next band does not fit. The pagination
// runs the same layout without placing any text, noting the state at the row each page begins
// with; a page is laid out by running again from there.
#include "report/layout.h"

#include "platform/formatting.h"
#include "report/report.h"
#include "report/report_band.h"
#include "report/report_element.h"
#include "report/units.h"

#include <QHash>
#include <QImage>
#include <stdexcept>

namespace report {
namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kLineWidthMm = mmFromPixels96(1);
constexpr double kEpsilonMm = 1e-6;
constexpr std::size_t kWidthsKept = 4096;

QImage screenDevice() {
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(kScreenDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang 14 does not deduce aggregate template arguments (C++20 P1816) without a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// Where the layout stands at the start of a row's turn: all that a page needs to be laid out
// again from there.
struct LayoutState {
    std::size_t row = 0;
    QVariant groupKey;
    bool first = true;  // no row placed yet
    bool groupOpen = false;
    bool pageOpen = false;
    bool bodyEmpty = true;
    double y = 0;
    std::size_t pages = 0;     // pages begun
    std::vector<double> sums;  // of the running-sum elements, in `sumElements_` order
};

class Layouter {
public:
    Layouter(const Report& report, const QDateTime& preparedAt)
        : report_(report), preparedAt_(platform::formatLogDateTime(preparedAt)), screen_(screenDevice()),
          // Full hinting gives the whole-pixel advances of a screen, as the design was measured.
          fonts_(&screen_, QFont::PreferFullHinting), pageHeader_(report.band(BandKind::PageHeader)),
          groupHeader_(report.band(BandKind::GroupHeader)), detail_(report.band(BandKind::Detail)),
          groupFooter_(report.band(BandKind::GroupFooter)), summary_(report.band(BandKind::Summary)),
          pageFooter_(report.band(BandKind::PageFooter)), grouped_(groupHeader_ && groupHeader_->groupExpression()) {
        for (int kind = 0; kind < kBandKinds; ++kind) {
            const ReportBand* band = report.band(static_cast<BandKind>(kind));
            if (!band) continue;
            for (const ReportElement* element : band->elements())
                if (std::holds_alternative<RunningSum>(element->content())) sumElements_.push_back(element);
        }
        state_.sums.assign(sumElements_.size(), 0.0);
    }

    // Notes the state of the row's turn in which each page begins.
    void recordPageStarts(std::vector<LayoutState>* starts) { starts_ = starts; }

    // Goes on from `from`, placing the texts of pages `first` to `last` only (of `total`), and
    // stops once page `last` is complete.
    void build(const LayoutState& from, std::size_t first, std::size_t last, std::size_t total) {
        state_ = from;
        firstBuilt_ = first;
        lastBuilt_ = last;
        pageTotal_ = total;
        building_ = false;
        stopped_ = false;
        done_ = false;
        built_.clear();
    }
    std::vector<Page> takePages() { return std::move(built_); }

    // One row's turn, or the end of the report after the last row; false once there is nothing
    // more to do.
    bool turn(const RowLoader& rows, RowPart part) {
        if (done_ || stopped_) return false;
        if (starts_) rowStart_ = state_;
        if (!rows(state_.row, part)) {
            finishReport();
            done_ = true;
            return false;
        }
        if (grouped_) {
            QVariant key = groupHeader_->groupExpression()();
            if (state_.first || key != state_.groupKey) {
                if (!state_.first) closeGroup();
                state_.groupKey = std::move(key);
                // A date heading never stays alone at the foot of a page.
                placeBand(groupHeader_, visibleHeight(detail_));
                state_.groupOpen = true;
            }
        }
        placeBand(detail_);
        // After the line is placed, so that a page footer breaking before it leaves it out.
        for (std::size_t i = 0; i < sumElements_.size(); ++i)
            state_.sums[i] += std::get<RunningSum>(sumElements_[i]->content()).term();
        state_.first = false;
        ++state_.row;
        return !stopped_;
    }

    std::size_t rowsDone() const { return state_.row; }
    std::size_t pagesBegun() const { return state_.pages; }

private:
    void finishReport() {
        if (state_.first) return;  // an empty selection has no page
        if (grouped_) closeGroup();
        placeBand(summary_);
        finishPage();
    }

    void closeGroup() {
        placeBand(groupFooter_);
        state_.groupOpen = false;
    }

    static double visibleHeight(const ReportBand* band) { return band && band->visible() ? band->height() : 0; }

    double bodyBottom() const {
        return report_.paperSize().height() - report_.margins().bottom() - visibleHeight(pageFooter_);
    }

    // Places a band below the previous one, on a new page when it (and `keepWith` below it)
    // does not fit. A hidden band still has its turn: its running sums restart.
    void placeBand(const ReportBand* band, double keepWith = 0) {
        if (!band) return;
        if (band->visible()) {
            // A band taller than the page goes on a page of its own rather than on endless new ones.
            const bool overflows = state_.y + band->height() + keepWith > bodyBottom() + kEpsilonMm;
            if (!state_.pageOpen || (overflows && !state_.bodyEmpty)) {
                finishPage();
                startPage();
                if (state_.groupOpen && band != groupHeader_) repeatGroupHeader();
            }
            place(*band, state_.y);
            state_.y += band->height();
            state_.bodyEmpty = false;
        }
        restartSums(band);
    }

    void startPage() {
        if (starts_) starts_->push_back(rowStart_);
        const std::size_t index = state_.pages++;
        building_ = pageTotal_ > 0 && index >= firstBuilt_ && index <= lastBuilt_;
        if (building_) built_.emplace_back();
        state_.pageOpen = true;
        state_.y = report_.margins().top();
        if (pageHeader_ && pageHeader_->visible()) {
            place(*pageHeader_, state_.y);
            state_.y += pageHeader_->height();
        }
        restartSums(pageHeader_);
        state_.bodyEmpty = true;
    }

    // The heading of a group that goes on from the page before, marked as such; not a turn of
    // the band, so no sum restarts.
    void repeatGroupHeader() {
        if (!groupHeader_->repeatedOnNewPage() || !groupHeader_->visible()) return;
        repeating_ = true;
        place(*groupHeader_, state_.y);
        repeating_ = false;
        state_.y += groupHeader_->height();
    }

    void finishPage() {
        if (!state_.pageOpen) return;
        if (pageFooter_ && pageFooter_->visible()) place(*pageFooter_, bodyBottom());
        restartSums(pageFooter_);
        state_.pageOpen = false;
        if (building_ && state_.pages - 1 == lastBuilt_) stopped_ = true;
        building_ = false;
    }

    void restartSums(const ReportBand* band) {
        if (!band) return;
        for (std::size_t i = 0; i < sumElements_.size(); ++i)
            if (sumElements_[i]->band() == band) state_.sums[i] = 0;
    }

    // Only on the pages being built: the pagination places nothing.
    void place(const ReportBand& band, double top) {
        if (!building_) return;
        Page& page = built_.back();
        const double left = report_.margins().left();
        const double bandWidth = report_.bandWidth();
        if (page.bands.empty()) previousBandTexts_ = 0;
        const std::size_t bandTexts = page.texts.size();
        page.bands.push_back({band.objectName(), QRectF(left, top, bandWidth, band.height())});
        for (const ReportElement* element : band.elements()) {
            if (std::holds_alternative<ContinuedMark>(element->content()) && !repeating_) continue;
            TextItem item = placeText(*element, left, top);
            item.background = !element->format().transparent && coversEarlierText(page, item.rect);
            page.texts.push_back(std::move(item));
        }
        previousBandTexts_ = bandTexts;
        if (band.topLine()) page.lines.push_back({QLineF(left, top, left + bandWidth, top), kLineWidthMm});
    }

    // A white background only matters over text painted before it: that of its own band or of
    // the band above, into which an element can reach. Everywhere else the paper is white already,
    // and thousands of white boxes would only slow the printer down.
    bool coversEarlierText(const Page& page, const QRectF& rect) const {
        for (std::size_t i = previousBandTexts_; i < page.texts.size(); ++i)
            if (page.texts[i].rect.intersects(rect)) return true;
        return false;
    }

    TextItem placeText(const ReportElement& element, double bandLeft, double bandTop) {
        const ElementFormat& format = element.format();
        QString text = textOf(element);
        const QRectF box = boxOf(element, text, bandLeft, bandTop);
        return {element.objectName(), box, std::move(text), format.font, format.align, !format.autoWidth};
    }

    QRectF boxOf(const ReportElement& element, const QString& text, double bandLeft, double bandTop) {
        const ElementFormat& format = element.format();
        const FontTable::Entry& font = fonts_[format.font];
        const double width = format.autoWidth ? widthOf(font, text) : format.width;
        const double height = format.height > 0 ? format.height : mmFromDots(font.metrics.height(), kScreenDpi);
        double left = format.left;
        if (format.centerOnBand) {
            left = (report_.bandWidth() - width) / 2;
        } else if (format.autoWidth) {
            if (format.align == Align::Right) left = format.left + format.width - width;
            if (format.align == Align::Center) left = format.left + (format.width - width) / 2;
        }
        return QRectF(bandLeft + left, bandTop + format.top, width, height);
    }

    // Captions, dates and headings recur on every page; amounts mostly do not, so the widths
    // kept start over when many.
    double widthOf(const FontTable::Entry& font, const QString& text) {
        QHash<QString, double>& widths = widths_[&font];
        if (const auto found = widths.constFind(text); found != widths.constEnd()) return *found;
        if (++widthCount_ > kWidthsKept) {
            for (auto& each : widths_) each.clear();
            widthCount_ = 1;
        }
        return *widths.insert(text, mmFromDots(font.metrics.horizontalAdvance(text), kScreenDpi));
    }

    QString textOf(const ReportElement& element) const {
        return std::visit(Overloaded{
                              [&](const Caption&) { return element.text(); },
                              [&](const RowField& field) { return field.value(); },
                              [&](const RunningSum& sum) { return sum.format(sumOf(element)); },
                              [&](const SystemData& data) { return element.text() + systemText(data.value); },
                              [&](const ContinuedMark&) { return element.text(); },
                          },
                          element.content());
    }

    QString systemText(SystemValue value) const {
        switch (value) {
        case SystemValue::PreparedAt:
            return preparedAt_;
        case SystemValue::PageNumber:
            return QString::number(state_.pages);
        case SystemValue::PageOfPages:
            return QStringLiteral("%1 de %2").arg(state_.pages).arg(pageTotal_);
        }
        return {};
    }

    double sumOf(const ReportElement& element) const {
        for (std::size_t i = 0; i < sumElements_.size(); ++i)
            if (sumElements_[i] == &element) return state_.sums[i];
        return 0;
    }

    const Report& report_;
    const QString preparedAt_;
    QImage screen_;
    FontTable fonts_;
    QHash<const FontTable::Entry*, QHash<QString, double>> widths_;
    std::size_t widthCount_ = 0;
    const ReportBand* pageHeader_;
    const ReportBand* groupHeader_;
    const ReportBand* detail_;
    const ReportBand* groupFooter_;
    const ReportBand* summary_;
    const ReportBand* pageFooter_;
    const bool grouped_;
    std::vector<const ReportElement*> sumElements_;

    LayoutState state_;
    LayoutState rowStart_;                        // the state at the start of the current row's turn
    std::vector<LayoutState>* starts_ = nullptr;  // where the pagination notes each page's start

    std::size_t firstBuilt_ = 0;
    std::size_t lastBuilt_ = 0;
    std::size_t pageTotal_ = 0;  // 0 while paginating: nothing is placed
    bool building_ = false;      // the open page is one of those asked for
    bool stopped_ = false;       // the last page asked for is complete
    bool done_ = false;          // past the end of the report
    std::vector<Page> built_;
    bool repeating_ = false;             // a group heading printed again
    std::size_t previousBandTexts_ = 0;  // first text of the band placed before, on this page
};

struct PagedLayout::Pagination {
    Pagination(const Report& report, const QDateTime& preparedAt) : layouter(report, preparedAt) {
        layouter.recordPageStarts(&starts);
    }
    Layouter layouter;
    std::vector<LayoutState> starts;  // by page
    bool done = false;
};

PagedLayout::PagedLayout(const Report& report, RowLoader rows, const QDateTime& preparedAt)
    : rows_(std::move(rows)), title_(report.title()), paperSize_(report.paperSize()),
      pagination_(std::make_unique<Pagination>(report, preparedAt)),
      builder_(std::make_unique<Layouter>(report, preparedAt)) {}

PagedLayout::~PagedLayout() = default;

bool PagedLayout::paginate(std::chrono::nanoseconds budget) {
    Pagination& p = *pagination_;
    if (p.done) return true;
    const auto until = budget == std::chrono::nanoseconds::max() ? std::chrono::steady_clock::time_point::max()
                                                                 : std::chrono::steady_clock::now() + budget;
    // The clock is read every few rows: a turn takes about a microsecond.
    for (unsigned turns = 1; p.layouter.turn(rows_, RowPart::Structure); ++turns)
        if (turns % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
    p.done = true;
    return true;
}

bool PagedLayout::paginated() const { return pagination_->done; }

std::size_t PagedLayout::rowsPaginated() const { return pagination_->layouter.rowsDone(); }

std::size_t PagedLayout::pageCount() const {
    if (!paginated()) throw std::logic_error("report: pages counted before the pagination ended");
    return pagination_->starts.size();
}

Page PagedLayout::page(std::size_t index) const {
    std::vector<Page> pages = this->pages(index, index);
    return std::move(pages.front());
}

std::vector<Page> PagedLayout::pages(std::size_t first, std::size_t last) const {
    if (first > last || last >= pageCount()) throw std::out_of_range("report: no such page");
    builder_->build(pagination_->starts[first], first, last, pageCount());
    while (builder_->turn(rows_, RowPart::Printed)) {}
    return builder_->takePages();
}

PageModel layoutReport(const Report& report, const RowLoader& rows, const QDateTime& preparedAt) {
    PagedLayout paged(report, rows, preparedAt);
    paged.paginate();
    PageModel model{paged.title(), paged.paperSize(), {}};
    if (paged.pageCount() > 0) model.pages = paged.pages(0, paged.pageCount() - 1);
    return model;
}

}  // namespace report
