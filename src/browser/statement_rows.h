// The listed entries as plain values, read in the list's order: what the report, the export and
// the copy of the list take.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

// One entry of the statement list; a null column reads as an empty text, 0 or an invalid date.
struct StatementRow {
    QDate data;
    QString documento;
    QString historico;
    QString ago;
    double valor = 0;
    QString situacao;
    QString localizado;
    QString obs;
};

// Fills in the next row; false past the last one.
using StatementSource = std::function<bool(StatementRow&)>;

// A source over rows held in memory; the vector must outlive the source.
StatementSource statementRows(const std::vector<StatementRow>& rows);

// The rows of the open list from its first, in its order, without moving its current row; rows
// not read yet are fetched as the source reaches them. Nothing when the list is closed.
StatementSource listRows(fb::Query& list);

// The row at `row` of the open list (read already).
StatementRow listRow(const fb::Query& list, int row);

// A column (a StatementColumnIndex) of the row as the grid shows it: "25/12/2026", "1.000,00".
QString shownText(const StatementRow& row, int column);

// The grid's titles, then a line per row: the values as the grid shows them, separated by tabs,
// lines ended by CR LF, as spreadsheets paste them. Tabs and line breaks inside a value (a note
// of several lines) become blanks, so that each entry stays one line.
QString tabSeparatedText(const StatementSource& rows);

}  // namespace browser
