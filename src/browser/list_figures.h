// The line under the grid: how many entries the list and the selection hold and, for those who
// may see totals, their credits, debits and blocked amounts.
#pragma once

#include "browser/filter_query.h"
#include "browser/statement_rows.h"

#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

struct ListFigures {
    int count = 0;
    double credits = 0;
    double debits = 0;
    double blocked = 0;
    bool operator==(const ListFigures&) const = default;
};

// The whole list's figures in one statement through `figures`, a query on the list's own
// transaction, so that they count the rows the list shows, not the rows fetched so far. The
// statement stays prepared for the next list of the same conditions.
ListFigures listFigures(fb::Query& figures, const StatementFilter& filter);
// Of rows in memory (a selection).
ListFigures rowFigures(const std::vector<StatementRow>& rows);

// "148 lançamentos | Créditos 12.345,67 | Débitos 2.345,00 | Bloqueados 750,00", then, for a
// selection of two or more rows, "Seleção: 12 | Créditos ...". The sums only `withSums`.
QString figuresLine(const ListFigures& list, const std::optional<ListFigures>& selection, bool withSums);

}  // namespace browser
