// The band layout: page header and footer on every page, groups on a key with their footers,
// detail lines, the summary, and page breaks where the next band does not fit.
#include "report/layout.h"

#include "platform/formatting.h"
#include "report/report.h"
#include "report/report_band.h"
#include "report/report_element.h"
#include "report/units.h"

#include <QImage>

namespace report {
namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kLineWidthMm = mmFromPixels96(1);
constexpr double kEpsilonMm = 1e-6;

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

class Layouter {
public:
    Layouter(const Report& report, const QDateTime& preparedAt)
        : report_(report), preparedAt_(platform::formatLogDateTime(preparedAt)), screen_(screenDevice()),
          // Full hinting gives the whole-pixel advances of a screen, as the design was measured.
          fonts_(&screen_, QFont::PreferFullHinting), pageHeader_(report.band(BandKind::PageHeader)),
          groupHeader_(report.band(BandKind::GroupHeader)), detail_(report.band(BandKind::Detail)),
          groupFooter_(report.band(BandKind::GroupFooter)), summary_(report.band(BandKind::Summary)),
          pageFooter_(report.band(BandKind::PageFooter)) {
        model_.title = report.title();
        model_.paperSize = report.paperSize();
        for (int kind = 0; kind < kBandKinds; ++kind) {
            const ReportBand* band = report.band(static_cast<BandKind>(kind));
            if (!band) continue;
            for (const ReportElement* element : band->elements())
                if (std::holds_alternative<RunningSum>(element->content())) sums_.push_back({element, 0.0});
        }
    }

    PageModel run(const RowCursor& nextRow) {
        if (!nextRow()) return std::move(model_);  // an empty selection has no page
        const bool grouped = groupHeader_ && groupHeader_->groupExpression();
        QVariant groupKey;
        bool first = true;
        do {
            if (grouped) {
                QVariant key = groupHeader_->groupExpression()();
                if (first || key != groupKey) {
                    if (!first) closeGroup();
                    groupKey = std::move(key);
                    // A date heading never stays alone at the foot of a page.
                    placeBand(groupHeader_, visibleHeight(detail_));
                    groupOpen_ = true;
                }
            }
            placeBand(detail_);
            // After the line is placed, so that a page footer breaking before it leaves it out.
            for (auto& [element, sum] : sums_) sum += std::get<RunningSum>(element->content()).term();
            first = false;
        } while (nextRow());
        if (grouped) closeGroup();
        placeBand(summary_);
        finishPage();
        numberPages();
        return std::move(model_);
    }

private:
    struct Sum {
        const ReportElement* element;
        double value;
    };

    struct PageCount {
        std::size_t page;
        std::size_t text;
        const ReportElement* element;
        QPointF bandCorner;
    };

    void closeGroup() {
        placeBand(groupFooter_);
        groupOpen_ = false;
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
            const bool overflows = y_ + band->height() + keepWith > bodyBottom() + kEpsilonMm;
            if (!pageOpen_ || (overflows && !bodyEmpty_)) {
                finishPage();
                startPage();
                if (groupOpen_ && band != groupHeader_) repeatGroupHeader();
            }
            place(*band, y_);
            y_ += band->height();
            bodyEmpty_ = false;
        }
        restartSums(band);
    }

    void startPage() {
        model_.pages.emplace_back();
        pageOpen_ = true;
        y_ = report_.margins().top();
        if (pageHeader_ && pageHeader_->visible()) {
            place(*pageHeader_, y_);
            y_ += pageHeader_->height();
        }
        restartSums(pageHeader_);
        bodyEmpty_ = true;
    }

    // The heading of a group that goes on from the page before, marked as such; not a turn of
    // the band, so no sum restarts.
    void repeatGroupHeader() {
        if (!groupHeader_->repeatedOnNewPage() || !groupHeader_->visible()) return;
        repeating_ = true;
        place(*groupHeader_, y_);
        repeating_ = false;
        y_ += groupHeader_->height();
    }

    // "2 de 3" needs the number of pages, known only at the end.
    void numberPages() {
        const QString count = QString::number(model_.pages.size());
        for (const PageCount& item : pageCounts_) {
            TextItem& text = model_.pages[item.page].texts[item.text];
            text.text = item.element->text() + QStringLiteral("%1 de %2").arg(item.page + 1).arg(count);
            text.rect = boxOf(*item.element, text.text, item.bandCorner.x(), item.bandCorner.y());
        }
    }

    void finishPage() {
        if (!pageOpen_) return;
        if (pageFooter_ && pageFooter_->visible()) place(*pageFooter_, bodyBottom());
        restartSums(pageFooter_);
        pageOpen_ = false;
    }

    void restartSums(const ReportBand* band) {
        if (!band) return;
        for (auto& [element, sum] : sums_)
            if (element->band() == band) sum = 0;
    }

    void place(const ReportBand& band, double top) {
        Page& page = model_.pages.back();
        const double left = report_.margins().left();
        const double bandWidth = report_.bandWidth();
        if (page.bands.empty()) previousBandTexts_ = 0;
        const std::size_t bandTexts = page.texts.size();
        page.bands.push_back({band.objectName(), QRectF(left, top, bandWidth, band.height())});
        for (const ReportElement* element : band.elements()) {
            if (std::holds_alternative<ContinuedMark>(element->content()) && !repeating_) continue;
            if (const auto* data = std::get_if<SystemData>(&element->content());
                data && data->value == SystemValue::PageOfPages)
                pageCounts_.push_back({model_.pages.size() - 1, page.texts.size(), element, QPointF(left, top)});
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
        const double width =
            format.autoWidth ? mmFromDots(font.metrics.horizontalAdvance(text), kScreenDpi) : format.width;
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

    QString textOf(const ReportElement& element) const {
        return std::visit(Overloaded{
                              [&](const Caption&) { return element.text(); },
                              [&](const RowField& field) { return field.value(); },
                              [&](const RunningSum& sum) { return sum.format(sumOf(element)); },
                              [&](const SystemData& data) {
                                  // The page count is filled in when the last page is done.
                                  return element.text() + (data.value == SystemValue::PreparedAt
                                                               ? preparedAt_
                                                               : QString::number(model_.pages.size()));
                              },
                              [&](const ContinuedMark&) { return element.text(); },
                          },
                          element.content());
    }

    double sumOf(const ReportElement& element) const {
        for (const auto& [owner, sum] : sums_)
            if (owner == &element) return sum;
        return 0;
    }

    const Report& report_;
    const QString preparedAt_;
    QImage screen_;
    FontTable fonts_;
    const ReportBand* pageHeader_;
    const ReportBand* groupHeader_;
    const ReportBand* detail_;
    const ReportBand* groupFooter_;
    const ReportBand* summary_;
    const ReportBand* pageFooter_;
    std::vector<Sum> sums_;
    PageModel model_;
    std::vector<PageCount> pageCounts_;
    bool pageOpen_ = false;
    bool groupOpen_ = false;
    bool repeating_ = false;  // a group heading printed again
    bool bodyEmpty_ = true;
    double y_ = 0;
    std::size_t previousBandTexts_ = 0;  // first text of the band placed before, on this page
};

}  // namespace

PageModel layoutReport(const Report& report, const RowCursor& nextRow, const QDateTime& preparedAt) {
    return Layouter(report, preparedAt).run(nextRow);
}

}  // namespace report
