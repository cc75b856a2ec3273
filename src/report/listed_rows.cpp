// Each value is decoded afresh from the list's packed row and not kept: a report of 100,000
// entries leaves the list as it found it.
#include "report/listed_rows.h"

#include "browser/statement_columns.h"
#include "firebird/query.h"

#include <array>
#include <limits>
#include <optional>

namespace report {
namespace {

using browser::StatementRow;

using Positions = std::array<int, browser::ColumnCount>;

// Looks the columns up by name, in the order of the browser's column numbers, so that a column
// number indexes the result.
Positions positionsIn(const fb::Query& list) {
    Positions positions{};
    for (int i = 0; i < browser::ColumnCount; ++i)
        positions[size_t(i)] = list.columnIndex(QString::fromLatin1(browser::statementColumns()[size_t(i)].column));
    return positions;
}

}  // namespace

// The returned function keeps a reference to `list`, which must outlive it, and its own copy of
// the positions, found at the first row it reaches.
StatementRowsAt listedRows(fb::Query& list) {
    return [&list, positions = std::optional<Positions>()](std::size_t index, RowPart part, StatementRow& row) mutable {
        // The list counts rows in int, so a larger index is refused before the cast could change
        // it.
        if (!list.isOpen() || index > std::size_t(std::numeric_limits<int>::max())) return false;
        const int at = int(index);
        // Fetches until the row is there. False here means the rows ran out, which the layout
        // takes as the end of the report.
        while (at >= list.rowCount())
            if (list.allFetched() || !list.fetchMore()) return false;
        if (!positions) positions = positionsIn(list);
        auto value = [&](int column) {
            const int position = (*positions)[size_t(column)];
            // A column the list lacks reads as an empty value: a null date, 0 or an empty text.
            return position < 0 ? QVariant() : list.peekValue(at, position);
        };
        row.data = value(browser::ColData).toDate();
        row.valor = value(browser::ColValor).toDouble();
        row.situacao = value(browser::ColSituacao).toString();
        // In a structure pass these four fields keep whatever `row` held before, so they must not
        // be read then.
        if (part == RowPart::Printed) {
            row.ago = value(browser::ColAgo).toString();
            row.documento = value(browser::ColDocumento).toString();
            row.historico = value(browser::ColHistorico).toString();
            row.localizado = value(browser::ColLocalizado).toString();
        }
        return true;
    };
}

}  // namespace report
