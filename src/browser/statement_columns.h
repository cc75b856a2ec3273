// The columns of the statement list and how each is presented: title, width, alignment, format.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <array>

class QFontMetrics;

namespace browser {

enum class ColumnFormat { Text, Date, Amount };

struct StatementColumn {
    const char* column;
    QString label;
    // Width: as many average characters of the grid's font as the field displays (or its title,
    // when wider), unless the layout fixes it in pixels, which then scale with the controls.
    int characters;
    int fixedWidth;
    Qt::Alignment alignment;
    ColumnFormat format;
    QColor background;  // invalid: the grid's own
};

enum StatementColumnIndex {
    ColData,
    ColAgo,
    ColDocumento,
    ColHistorico,
    ColValor,
    ColSituacao,
    ColLocalizado,
    ColObs,
    ColumnCount
};

const std::array<StatementColumn, ColumnCount>& statementColumns();

// Its width in the grid for the cells' and the titles' fonts; a fixed width times `factor`, the
// scaling of the other controls.
int columnWidth(const StatementColumn& column, const QFontMetrics& cells, const QFontMetrics& titles, double factor);

// A non-null value as the grid shows it: dates in the regional short format, amounts with the
// amount pattern, texts as they are.
QString columnText(const StatementColumn& column, const QVariant& value);

}  // namespace browser
