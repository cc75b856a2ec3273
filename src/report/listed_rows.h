// The entries of the window's list as the report reads them: by row number, only the columns it
// prints, nothing kept decoded in the list.
#pragma once

#include "report/statement_report.h"

namespace fb {
class Query;
}

namespace report {

// Rows not read yet are fetched when the report reaches them; the list must stay open, and a
// failure to fetch is thrown. The note (OBS) is never decoded, and the structure is the date,
// the amount and the situation alone.
StatementRowsAt listedRows(fb::Query& list);

}  // namespace report
