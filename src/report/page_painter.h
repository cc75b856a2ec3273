// Paints laid-out pages with QPainter on a printer, a PDF document or the preview's screen.
#pragma once

#include "report/page_model.h"

#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QRawFont>
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QPrinter;

namespace report {

// Paints pages in millimetres on a device at its resolution: texts at their baselines, lines on
// top. Texts of one font and colour are painted together, a page's worth in one glyph run, and
// the shaping of a text recurring on many lines (a situation, a history) is done once.
class PagePainter {
public:
    // `originMm`: the paper point at the device's origin (a printer's printable corner).
    PagePainter(QPainter& painter, const QPaintDevice& device, QPointF originMm = {});
    ~PagePainter();

    void paint(const Page& page);

private:
    struct Shaped {
        std::vector<QGlyphRun> runs;  // from the text's top-left corner
        double advance = 0;
        double ascent = 0;
    };
    struct Batch {
        QRawFont font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    QPointF toDevice(QPointF mm) const;
    void paintText(const TextItem& item);
    const Shaped& shaped(const FontTable::Entry& font, const QString& text);
    Shaped shape(const FontTable::Entry& font, const QString& text);
    Shaped laidOut(const FontTable::Entry& font, const QString& text);
    const QRawFont& rawFont(const FontTable::Entry& font);
    void queue(const Shaped& text, QPointF topLeft, const QColor& color);
    void flush();

    QPainter& painter_;
    const QPaintDevice& device_;
    const double dpiX_;
    const double dpiY_;
    QPointF origin_;
    FontTable fonts_;
    // By font entry; texts that never recur (documents, amounts) would fill it, so it starts over
    // when large.
    QHash<const FontTable::Entry*, QHash<QString, Shaped>> shaped_;
    std::size_t shapedCount_ = 0;
    QHash<const FontTable::Entry*, QRawFont> rawFonts_;
    std::vector<Batch> batches_;
};

// The paper of the pages, portrait, without device margins: page coordinates start at the
// paper's corner.
QPageLayout pageLayoutFor(QSizeF paperMm);
void setUpPrinter(QPrinter& printer, QSizeF paperMm, const QString& title);

// Pages one by one: each laid out when its turn comes, so that no more than one is held.
struct PageSource {
    std::size_t count = 0;
    std::function<Page(std::size_t index)> page;
    QSizeF paperSize;
    QString title;
};
PageSource pagesOf(const PageModel& model);

// Called after each page painted with the number of pages done; false stops the painting.
using PageProgress = std::function<bool(std::size_t done)>;

// Paints pages `first` to `last` (all of them by default), each after a new page of the device
// but the first; false when `progress` stopped it. Nothing is painted for a report without pages.
bool paintPages(const PageSource& pages, QPagedPaintDevice& device, const PageProgress& progress = {},
                std::size_t first = 0, std::size_t last = std::size_t(-1));

}  // namespace report
