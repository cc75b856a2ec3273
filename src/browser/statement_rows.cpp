// Reading a row decodes it once and keeps it with the list, as the grid does.
#include "browser/statement_rows.h"

#include "browser/statement_columns.h"
#include "firebird/query.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <optional>

namespace browser {

// Turns statement entries into plain values, handed out one at a time by a source that its
// consumer calls until it returns false. One source walks a vector, the other an open query,
// fetching more rows when its position passes those read; each keeps its position inside the
// function object and its data by reference. Query columns are found by name before a row is read.
// The text functions then work on the plain values, whichever source they came from.
StatementSource statementRows(const std::vector<StatementRow>& rows) {
    return [&rows, next = std::size_t{0}](StatementRow& row) mutable {
        if (next >= rows.size()) return false;
        row = rows[next++];
        return true;
    };
}

namespace {

using Positions = std::array<int, ColumnCount>;

// Where each of the list's columns is in the result; -1 when missing.
Positions positionsIn(const fb::Query& list) {
    Positions positions{};
    for (int i = 0; i < ColumnCount; ++i)
        positions[i] = list.columnIndex(QString::fromLatin1(statementColumns()[i].column));
    return positions;
}

StatementRow rowAt(const fb::Query& list, const Positions& positions, int row) {
    // A missing column reads as a null variant, just like a null value, and the conversions below
    // turn both into an empty text, 0 or an invalid date.
    auto value = [&](int column) { return positions[column] < 0 ? QVariant() : list.value(row, positions[column]); };
    StatementRow entry;
    entry.data = value(ColData).toDate();
    entry.ago = value(ColAgo).toString();
    entry.documento = value(ColDocumento).toString();
    entry.historico = value(ColHistorico).toString();
    entry.valor = value(ColValor).toDouble();
    entry.situacao = value(ColSituacao).toString();
    entry.localizado = value(ColLocalizado).toString();
    entry.obs = value(ColObs).toString();
    return entry;
}

}  // namespace

// Looks up the columns anew at each call, which suits single rows; listRows looks them up once for
// the whole pass.
StatementRow listRow(const fb::Query& list, int row) { return rowAt(list, positionsIn(list), row); }

StatementSource listRows(fb::Query& list) {
    return [&list, positions = std::optional<Positions>(), next = 0](StatementRow& row) mutable {
        // Tested at each row, because the list may be closed between two calls.
        if (!list.isOpen()) return false;
        // With 50 rows read and next at 50, another chunk is fetched; the source ends when
        // everything is read or a fetch brings nothing more.
        while (next >= list.rowCount())
            if (list.allFetched() || !list.fetchMore()) return false;
        // Looked up at the first row rather than when the source is made, so the source may be
        // created before the list is opened.
        if (!positions) positions = positionsIn(list);
        row = rowAt(list, *positions, next++);
        return true;
    };
}

QString shownText(const StatementRow& row, int column) {
    switch (column) {
    case ColData:
        return row.data.isValid() ? columnText(statementColumns()[ColData], row.data) : QString();
    case ColAgo:
        return row.ago;
    case ColDocumento:
        return row.documento;
    case ColHistorico:
        return row.historico;
    case ColValor:
        return columnText(statementColumns()[ColValor], row.valor);
    case ColSituacao:
        return row.situacao;
    case ColLocalizado:
        return row.localizado;
    case ColObs:
        return row.obs;
    default:
        return {};
    }
}

QString tabSeparatedText(const StatementSource& rows) {
    // A whole run becomes one blank, so a CR LF inside a note leaves a single space.
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]+"));
    QStringList cells;
    for (const StatementColumn& column : statementColumns()) cells << column.label;
    // The title line is written even when the source has no rows.
    QString text = cells.join(u'\t') + QStringLiteral("\r\n");
    StatementRow row;
    while (rows(row)) {
        cells.clear();
        for (int column = 0; column < ColumnCount; ++column)
            cells << shownText(row, column).replace(breaks, QStringLiteral(" "));
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace browser
