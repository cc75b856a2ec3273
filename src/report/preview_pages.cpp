// Painting a page on screen is the printer's painting, scaled to the page's size in pixels.
#include "report/preview_pages.h"

#include "platform/application.h"
#include "report/page_painter.h"
#include "report/units.h"

#include <QPaintEvent>
#include <QPainter>

namespace report {

PreviewPages::PreviewPages(QSizeF paperMm, QWidget* parent) : QWidget(parent), paperMm_(paperMm) {
    setObjectName(QStringLiteral("PreviewPages"));
    // Qt then does not erase the background, so paintEvent() must fill the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizeToPages();
}

void PreviewPages::setPages(std::size_t count, std::function<Page(std::size_t)> layPage) {
    count_ = count;
    layPage_ = std::move(layPage);
    // Held pages are found by index alone and would show the former report.
    held_.clear();
    resizeToPages();
    update();
}

void PreviewPages::setPageWidth(int pixels) {
    pixels = std::max(pixels, 50);
    if (pixels == pageWidth_) return;
    // Held pages stay valid at any width: they are in millimetres and scaled when painted.
    pageWidth_ = pixels;
    resizeToPages();
    update();
}

// Letter paper at 600 pixels gives 600 * 279.4 / 215.9, rounded to 776.
QSize PreviewPages::pageSize() const { return {pageWidth_, qRound(pageWidth_ * paperMm_.height() / paperMm_.width())}; }

int PreviewPages::pageTop(std::size_t index) const { return kGap + int(index) * (pageSize().height() + kGap); }

std::size_t PreviewPages::pageAt(int y) const {
    if (count_ == 0) return 0;
    const int step = pageSize().height() + kGap;
    // The gap between two pages is split in half. With pages 776 high the step is 788: y 793 still
    // belongs to page 0, y 794 to page 1. Beyond the ends, the first or last page is given.
    return std::min(std::size_t(std::max(y - kGap / 2, 0) / step), count_ - 1);
}

void PreviewPages::resizeToPages() {
    const QSize page = pageSize();
    // The top of the page after the last is the full height, closing gap included.
    setFixedSize(page.width() + 2 * kGap, count_ == 0 ? page.height() + 2 * kGap : pageTop(count_));
}

// The reference lasts until held_ drops the page, so use it before asking for others.
const Page& PreviewPages::page(std::size_t index) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != index) continue;
        if (it != held_.begin()) {
            auto kept = std::move(*it);
            held_.erase(it);
            held_.push_front(std::move(kept));
        }
        return held_.front().second;
    }
    // Laid out before anything is dropped: if this throws, the held pages remain as they were.
    Page laid = layPage_(index);
    if (held_.size() >= kHeldPages) held_.pop_back();
    held_.emplace_front(index, std::move(laid));
    return held_.front().second;
}

void PreviewPages::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (count_ == 0) return;
    const QSize size = pageSize();
    // Pages are painted in dots of the screen's resolution, then scaled: at 96 dpi Letter is 816
    // dots wide, so 600 pixels give about 0.735.
    const double scale = size.width() / dotsFromMm(paperMm_.width(), logicalDpiX());
    for (std::size_t index = pageAt(event->rect().top()); index < count_; ++index) {
        const QRect frame(kGap, pageTop(index), size.width(), size.height());
        if (frame.top() > event->rect().bottom()) break;
        painter.fillRect(frame, Qt::white);
        painter.setPen(palette().color(QPalette::Shadow));
        // The outline runs one pixel outside the page on every side.
        painter.drawRect(frame.adjusted(-1, -1, 0, 0));
        bool laidOut = false;
        platform::guarded(this, [&] {
            const Page& laid = page(index);
            // Set once the page is there, so a failure in the painting below does not count as a
            // failed layout.
            laidOut = true;
            painter.save();
            painter.setClipRect(frame);
            painter.translate(frame.topLeft());
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing);
            PagePainter(painter, *this).paint(laid);
            painter.restore();
        });
        // Pages that cannot be laid out (their rows are gone) are not asked for at every repaint.
        if (!laidOut) {
            // Later repaints show only the background until setPages() is called again.
            count_ = 0;
            held_.clear();
            resizeToPages();
            return;
        }
    }
}

}  // namespace report
