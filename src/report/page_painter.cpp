// Painting of the page model: millimetres to device dots, texts at their baselines, lines on top.
#include "report/page_painter.h"

#include "platform/app_error.h"
#include "report/units.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace report {
namespace {

class PagePainter {
public:
    PagePainter(QPainter& painter, const QPagedPaintDevice& device)
        : painter_(painter), dpiX_(device.logicalDpiX()), dpiY_(device.logicalDpiY()),
          fonts_(&device, QFont::PreferDefaultHinting) {
        // A printer that keeps margins of its own paints from the corner of its printable area.
        const QPageLayout layout = device.pageLayout();
        if (layout.mode() != QPageLayout::FullPageMode) {
            const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
            origin_ = QPointF(margins.left(), margins.top());
        }
    }

    void paint(const Page& page) {
        for (const TextItem& item : page.texts) paintText(item);
        for (const LineItem& item : page.lines) {
            painter_.setPen(QPen(Qt::black, dotsFromMm(item.width, dpiX_)));
            painter_.drawLine(QLineF(toDevice(item.line.p1()), toDevice(item.line.p2())));
        }
    }

private:
    QPointF toDevice(QPointF mm) const {
        return {dotsFromMm(mm.x() - origin_.x(), dpiX_), dotsFromMm(mm.y() - origin_.y(), dpiY_)};
    }

    void paintText(const TextItem& item) {
        const QRectF rect(toDevice(item.rect.topLeft()), toDevice(item.rect.bottomRight()));
        if (item.background) painter_.fillRect(rect, Qt::white);

        // The underline is drawn by hand below, along the laid-out width.
        Font key = item.font;
        key.underline = false;
        const FontTable::Entry& font = fonts_[key];
        if (&font != currentFont_) {
            painter_.setFont(font.qfont);
            currentFont_ = &font;
        }
        const double advance = font.metrics.horizontalAdvance(item.text);
        double x = rect.left();
        if (item.align == Align::Right) x = rect.right() - advance;
        if (item.align == Align::Center) x = rect.center().x() - advance / 2;
        const double baseline = rect.top() + font.metrics.ascent();

        const bool cut = item.clip && advance > rect.width();
        if (cut) {
            painter_.save();
            painter_.setClipRect(rect);
        }
        painter_.setPen(item.font.color);
        painter_.drawText(QPointF(x, baseline), item.text);
        if (item.font.underline) {
            // An auto width is the text's screen width, trailing blanks included: captions padded
            // with blanks underline their whole column.
            const double from = item.clip ? std::max(x, rect.left()) : rect.left();
            const double to = item.clip ? std::min(x + advance, rect.right()) : rect.right();
            const double y = baseline + font.metrics.underlinePos();
            painter_.setPen(QPen(item.font.color, font.metrics.lineWidth()));
            painter_.drawLine(QLineF(from, y, to, y));
        }
        if (cut) painter_.restore();
    }

    QPainter& painter_;
    const double dpiX_;
    const double dpiY_;
    QPointF origin_;
    FontTable fonts_;
    const FontTable::Entry* currentFont_ = nullptr;
};

}  // namespace

QPageLayout pageLayoutFor(const PageModel& pages) {
    const QPageSize size(pages.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

void setUpPrinter(QPrinter& printer, const PageModel& pages) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(pages));
    printer.setDocName(pages.title);
}

void paintPages(const PageModel& pages, QPagedPaintDevice& device) {
    if (pages.pages.empty()) return;
    QPainter painter;
    if (!painter.begin(&device)) throw platform::AppError(QStringLiteral("Não foi possível imprimir o relatório."));
    PagePainter pagePainter(painter, device);
    for (std::size_t i = 0; i < pages.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw platform::AppError(QStringLiteral("Não foi possível imprimir o relatório."));
        pagePainter.paint(pages.pages[i]);
    }
    if (!painter.end()) throw platform::AppError(QStringLiteral("Não foi possível imprimir o relatório."));
}

void writePdf(const PageModel& pages, const QString& path) {
    const QString failed = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path);
    if (pages.pages.empty()) throw platform::AppError(QStringLiteral("O relatório não tem páginas para gravar."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw platform::AppError(failed);
    {
        QPdfWriter writer(&file);
        writer.setTitle(pages.title);
        writer.setCreator(pages.title);
        writer.setPageLayout(pageLayoutFor(pages));
        paintPages(pages, writer);
    }
    if (!file.commit()) throw platform::AppError(failed);
}

}  // namespace report
