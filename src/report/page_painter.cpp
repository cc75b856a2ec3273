// Painting of the page model: millimetres to device dots, texts at their baselines, lines on top.
#include "report/page_painter.h"

#include "platform/app_error.h"
#include "report/units.h"

#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

namespace report {
namespace {

// Distinct texts kept shaped; a page holds a few hundred.
constexpr std::size_t kShapedLimit = 4096;

QString cannotPrint() { return QStringLiteral("Não foi possível imprimir o relatório."); }

}  // namespace

// The painter and the device are kept by reference and must outlive this object. The resolution is
// read once here, so it must not change while pages are painted.
PagePainter::PagePainter(QPainter& painter, const QPaintDevice& device, QPointF originMm)
    : painter_(painter), device_(device), dpiX_(device.logicalDpiX()), dpiY_(device.logicalDpiY()), origin_(originMm),
      fonts_(&device, QFont::PreferDefaultHinting) {}

PagePainter::~PagePainter() = default;

void PagePainter::paint(const Page& page) {
    for (const TextItem& item : page.texts) paintText(item);
    // Texts still queued must reach the device before the lines, which lie on top, and before the
    // caller starts another page, where they would otherwise land.
    flush();
    for (const LineItem& item : page.lines) {
        painter_.setPen(QPen(Qt::black, dotsFromMm(item.width, dpiX_)));
        painter_.drawLine(QLineF(toDevice(item.line.p1()), toDevice(item.line.p2())));
    }
}

QPointF PagePainter::toDevice(QPointF mm) const {
    // With an origin of 4 mm, a point 10 mm from the paper's edge is converted as 6 mm. Each axis
    // has its own resolution.
    return {dotsFromMm(mm.x() - origin_.x(), dpiX_), dotsFromMm(mm.y() - origin_.y(), dpiY_)};
}

void PagePainter::paintText(const TextItem& item) {
    const QRectF rect(toDevice(item.rect.topLeft()), toDevice(item.rect.bottomRight()));
    // The underline is drawn by hand below, along the laid-out width.
    Font key = item.font;
    // Without the flag, underlined and plain texts share one font entry and its shaped texts.
    key.underline = false;
    const FontTable::Entry& font = fonts_[key];
    // The reference lasts until the next call of shaped(), which may insert or clear; nothing
    // below makes one.
    const Shaped& text = shaped(font, item.text);
    double x = rect.left();
    // A text wider than its rectangle sticks out: with edges at 100 and 200 and an advance of 130,
    // it starts at 70 when right-aligned and at 85 when centred.
    if (item.align == Align::Right) x = rect.right() - text.advance;
    if (item.align == Align::Center) x = rect.center().x() - text.advance / 2;
    const double baseline = rect.top() + font.metrics.ascent();
    // Runs from shape() have their glyphs on the baseline and an ascent of 0, so this point is the
    // baseline itself. Runs from laidOut() are measured from the line's top: with a baseline at
    // 120 and an ascent of 30, they start at 90.
    const QPointF topLeft(x, baseline - text.ascent);

    const bool cut = item.clip && text.advance > rect.width();
    if (!item.background && !cut && !item.font.underline) {
        queue(text, topLeft, item.font.color);
        return;
    }
    // What paints over earlier texts or is cut waits for them.
    flush();
    if (item.background) painter_.fillRect(rect, Qt::white);
    if (cut) {
        painter_.save();
        painter_.setClipRect(rect);
    }
    painter_.setPen(item.font.color);
    for (const QGlyphRun& run : text.runs) painter_.drawGlyphRun(topLeft, run);
    if (item.font.underline) {
        // An auto width is the text's screen width, trailing blanks included: captions padded
        // with blanks underline their whole column.
        const double from = item.clip ? std::max(x, rect.left()) : rect.left();
        // For a rectangle from 100 to 200 and a text from 120 to 170, a clipped item is underlined
        // from 120 to 170, any other from 100 to 200.
        const double to = item.clip ? std::min(x + text.advance, rect.right()) : rect.right();
        const double y = baseline + font.metrics.underlinePos();
        painter_.setPen(QPen(item.font.color, font.metrics.lineWidth()));
        painter_.drawLine(QLineF(from, y, to, y));
    }
    if (cut) painter_.restore();
}

const PagePainter::Shaped& PagePainter::shaped(const FontTable::Entry& font, const QString& text) {
    // Entries are told apart by address, here and in rawFonts_, so the font table must not move
    // them while this painter lives.
    QHash<QString, Shaped>& texts = shaped_[&font];
    if (const auto found = texts.constFind(text); found != texts.constEnd()) return *found;
    if (shapedCount_ >= kShapedLimit) {
        // The limit counts the texts of all fonts together. Only the inner tables are emptied:
        // clearing shaped_ itself would leave the reference `texts` dangling.
        for (auto& each : shaped_) each.clear();
        shapedCount_ = 0;
    }
    ++shapedCount_;
    return *texts.insert(text, shape(font, text));
}

PagePainter::Shaped PagePainter::shape(const FontTable::Entry& font, const QString& text) {
    // The font's own glyphs and kerned advances: what shaping gives the plain texts of a
    // statement, at a fraction of its cost.
    const QRawFont& raw = rawFont(font);
    if (raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        // Glyph 0 stands for a character the font lacks. A differing count means that some
        // character takes two UTF-16 units, as an emoji does. Both go to the full layout.
        if (!glyphs.contains(0u) && glyphs.size() == text.size()) {
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            QPointF at;
            for (const QPointF& advance : advances) {
                // Each glyph stands where the advances before it end: advances of 10, 12 and 8
                // give positions 0, 10 and 22, and a total of 30.
                positions.push_back(at);
                at += advance;
            }
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            return {{run}, at.x(), 0};
        }
    }
    return laidOut(font, text);
}

// A text with letters outside the font (taken from another font), joined or reordered ones:
// the shaping of QPainter::drawText.
PagePainter::Shaped PagePainter::laidOut(const FontTable::Entry& font, const QString& text) {
    QTextLayout layout(text, font.qfont, const_cast<QPaintDevice*>(&device_));
    layout.beginLayout();
    // The line is given no width to wrap at. Should it be invalid, the result keeps no runs and a
    // zero advance, and nothing is drawn.
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped result;
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
        const QList<QGlyphRun> runs = layout.glyphRuns();
        result.runs.assign(runs.begin(), runs.end());
        result.ascent = line.ascent();
        result.advance = line.horizontalAdvance();
    }
    return result;
}

// Calls laidOut() directly, because going through shaped() would lead back here without end.
const QRawFont& PagePainter::rawFont(const FontTable::Entry& font) {
    auto found = rawFonts_.find(&font);
    if (found == rawFonts_.end()) {
        // The font as the device's text layout resolves it, at the device's size.
        const Shaped sample = laidOut(font, QStringLiteral("0"));
        // A sample that does not give exactly one run is remembered as an invalid font, so every
        // text of this entry takes the full layout and the sample is not tried again.
        found = rawFonts_.insert(&font, sample.runs.size() == 1 ? sample.runs.front().rawFont() : QRawFont());
    }
    return *found;
}

void PagePainter::queue(const Shaped& text, QPointF topLeft, const QColor& color) {
    for (const QGlyphRun& run : text.runs) {
        // The run's own font counts, not the item's: a text with letters from a substitute font
        // spreads over several batches.
        const QRawFont font = run.rawFont();
        auto batch = std::find_if(batches_.begin(), batches_.end(),
                                  [&](const Batch& b) { return b.color == color && b.font == font; });
        if (batch == batches_.end()) batch = batches_.insert(batches_.end(), Batch{font, color, {}, {}});
        batch->glyphs += run.glyphIndexes();
        // Positions become absolute here, one for each glyph, so that texts from different places
        // fit in one run drawn at the origin.
        for (const QPointF& position : run.positions()) batch->positions.push_back(position + topLeft);
    }
}

// Batches are drawn in the order they were first created, not in the order of the items. They stay
// in the list with their font and colour, emptied, for the next texts or page.
void PagePainter::flush() {
    for (Batch& batch : batches_) {
        if (batch.glyphs.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(batch.font);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter_.setPen(batch.color);
        painter_.drawGlyphRun(QPointF(), run);
        batch.glyphs.clear();
        batch.positions.clear();
    }
}

QPageLayout pageLayoutFor(QSizeF paperMm) {
    // The fuzzy match takes a size slightly off a standard one as that standard size.
    const QPageSize size(paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

void setUpPrinter(QPrinter& printer, QSizeF paperMm, const QString& title) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(paperMm));
    printer.setDocName(title);
}

PageSource pagesOf(const PageModel& model) {
    // The model is captured by reference and must outlive the source; each call returns a copy of
    // the page.
    return {model.pages.size(), [&model](std::size_t index) { return model.pages[index]; }, model.paperSize,
            model.title};
}

bool paintPages(const PageSource& pages, QPagedPaintDevice& device, const PageProgress& progress, std::size_t first,
                std::size_t last) {
    if (pages.count == 0) return true;
    // The default `last` is the largest std::size_t and comes down to the final index. With no
    // pages the subtraction would wrap around, hence the return above.
    last = std::min(last, pages.count - 1);
    QPainter painter;
    if (!painter.begin(&device)) throw platform::AppError(cannotPrint());
    // A printer that keeps margins of its own paints from the corner of its printable area.
    QPointF origin;
    const QPageLayout layout = device.pageLayout();
    if (layout.mode() != QPageLayout::FullPageMode) {
        const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
        origin = QPointF(margins.left(), margins.top());
    }
    // One painter serves the whole run, so fonts and shaped texts carry over from page to page.
    PagePainter pagePainter(painter, device, origin);
    for (std::size_t i = first; i <= last; ++i) {
        // begin() has already opened the device's first page.
        if (i > first && !device.newPage()) throw platform::AppError(cannotPrint());
        pagePainter.paint(pages.page(i));
        // Counts from the start of the range: with `first` at 5, the page of index 5 reports 1. A
        // stop closes the document but does not take back the pages already painted, and it gives
        // false even after the last page.
        if (progress && !progress(i - first + 1)) {
            painter.end();
            return false;
        }
    }
    if (!painter.end()) throw platform::AppError(cannotPrint());
    return true;
}

}  // namespace report
