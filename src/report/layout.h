// Lays out a report over its rows into pages.
#pragma once

#include "report/page_model.h"

#include <QDateTime>
#include <functional>

namespace report {

class Report;

// Moves to the next row, which the report's fields and expressions then read; false past the
// last row. Called once per row, so rows stream through without being gathered first.
using RowCursor = std::function<bool()>;

// Text widths come from the fonts' screen metrics at 96 dpi, so that auto widths and centring
// match the report's design whatever device the pages are painted on later.
PageModel layoutReport(const Report& report, const RowCursor& nextRow, const QDateTime& preparedAt);

}  // namespace report
