// The pages of the preview, one under the other: each laid out when it comes into view and
// painted straight onto the screen; only the last few shown are kept.
#pragma once

#include "report/page_model.h"

#include <QWidget>
#include <deque>
#include <functional>
#include <utility>

namespace report {

class PreviewPages : public QWidget {
    Q_OBJECT
public:
    // `layPage` lays out one page (it may throw; the failure ends in the exception handler).
    explicit PreviewPages(QSizeF paperMm, QWidget* parent = nullptr);

    void setPages(std::size_t count, std::function<Page(std::size_t)> layPage);
    std::size_t pageCount() const { return count_; }

    // The page's width on screen; the height follows the paper.
    void setPageWidth(int pixels);
    int pageWidth() const { return pageWidth_; }
    QSize pageSize() const;
    // Where page `index` starts, from the top of the widget.
    int pageTop(std::size_t index) const;
    // The page under the y coordinate.
    std::size_t pageAt(int y) const;

    // Laid-out pages kept for repainting.
    std::size_t heldPages() const { return held_.size(); }

    static constexpr int kGap = 12;  // around each page
    static constexpr std::size_t kHeldPages = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Page& page(std::size_t index);
    void resizeToPages();

    QSizeF paperMm_;
    std::size_t count_ = 0;
    std::function<Page(std::size_t)> layPage_;
    int pageWidth_ = 600;
    std::deque<std::pair<std::size_t, Page>> held_;  // most recently shown first
};

}  // namespace report
