// Lays out a report over its rows into pages: the whole report at once, or page by page after a
// pagination pass that builds no page.
#pragma once

#include "report/page_model.h"

#include <QDateTime>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace report {

class Report;

// What of a row the layout needs: only what group expressions and running sums read (where the
// pages break and what the sums are), or everything the bands print.
enum class RowPart { Structure, Printed };

// Moves the report's fields and expressions to the row at `index`, with at least `part` of it
// read; false past the last row. Rows are asked for in order, except that a page laid out on its
// own starts again at the row its page begins with.
using RowLoader = std::function<bool(std::size_t index, RowPart part)>;

class Layouter;

// Pagination first, reading the rows' structure only; then any page, laid out alone from the
// point where the pagination saw it begin. Text widths come from the fonts' screen metrics at
// 96 dpi, so that auto widths and centring match the report's design whatever device the pages
// are painted on later. The report and the rows must outlive it.
class PagedLayout {
public:
    PagedLayout(const Report& report, RowLoader rows, const QDateTime& preparedAt);
    ~PagedLayout();

    // Goes on paginating for about `budget` (each row's turn is short); true once every page is
    // known. Can be called again after it returned false, until it returns true.
    bool paginate(std::chrono::nanoseconds budget = std::chrono::nanoseconds::max());
    bool paginated() const;
    std::size_t rowsPaginated() const;

    // Once paginated.
    std::size_t pageCount() const;
    // Laid out afresh each time, the same as the whole layout's page `index`.
    Page page(std::size_t index) const;
    // Pages `first` to `last` in one pass over their rows.
    std::vector<Page> pages(std::size_t first, std::size_t last) const;

    const QString& title() const { return title_; }
    QSizeF paperSize() const { return paperSize_; }

private:
    struct Pagination;
    RowLoader rows_;
    QString title_;
    QSizeF paperSize_;
    std::unique_ptr<Pagination> pagination_;
    std::unique_ptr<Layouter> builder_;
};

// Every page in one pass over the rows after the pagination.
PageModel layoutReport(const Report& report, const RowLoader& rows, const QDateTime& preparedAt);

}  // namespace report
