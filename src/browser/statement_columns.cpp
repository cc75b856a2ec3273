// The one table of the list's columns, shared by the grid's model, its widths and the report.
#include "browser/statement_columns.h"

#include "platform/formatting.h"

#include <QDate>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace browser {

// Defines the list's columns once and derives from them a column's width and a value's text. The
// table is built on the first call and shared by reference afterwards. Its rows must keep the
// order of StatementColumnIndex, because users index it by that enum.
const std::array<StatementColumn, ColumnCount>& statementColumns() {
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment centre = Qt::AlignCenter;
    const QColor situationBackground(0xFF, 0xFF, 0xE6);
    static const std::array<StatementColumn, ColumnCount> columns = {{
        {"DATA", QStringLiteral("Data"), 10, 0, left, ColumnFormat::Date, {}},
        {"AGO", QStringLiteral("A.G. Origem"), 10, 0, left, ColumnFormat::Text, {}},
        {"DOCUMENTO", QStringLiteral("Documento"), 20, 0, left, ColumnFormat::Text, {}},
        {"HISTORICO", QStringLiteral("Histórico"), 0, 198, left, ColumnFormat::Text, {}},
        {"VALOR", QStringLiteral("Valor"), 16, 0, right, ColumnFormat::Amount, {}},
        {"SITUACAO", QStringLiteral("Situação"), 1, 0, centre, ColumnFormat::Text, situationBackground},
        {"LOCALIZADO", QStringLiteral("Localizado"), 3, 0, centre, ColumnFormat::Text, {}},
        {"OBS", QStringLiteral("Obs"), 0, 0, left, ColumnFormat::Text, {}},  // the rest of the grid's width
    }};
    return columns;
}

// Without a fixed width, the wider of text and title wins, plus 8 pixels: 10 characters of 7
// pixels against a 55-pixel title give 70 + 8 = 78. A column of 0 characters falls back to its
// title. A fixed 198 at a factor of 1.25 is 247.5, rounded to 248.
int columnWidth(const StatementColumn& column, const QFontMetrics& cells, const QFontMetrics& titles, double factor) {
    if (column.fixedWidth) return int(std::nearbyint(column.fixedWidth * factor));
    const int text = cells.averageCharWidth() * column.characters;
    return std::max(text, titles.horizontalAdvance(column.label)) + 8;
}

QString columnText(const StatementColumn& column, const QVariant& value) {
    switch (column.format) {
    case ColumnFormat::Date:
        return platform::formatShortDate(value.toDate());
    case ColumnFormat::Amount:
        return platform::formatAmount(value.toDouble());
    // Leaves the switch for the plain conversion below, which needs no pattern.
    case ColumnFormat::Text:
        break;
    }
    return value.toString();
}

}  // namespace browser
