// The column widths the clerk set by dragging, kept per user and given back to his next windows.
#include "browser/column_widths.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/statement_columns.h"

#include <QScreen>
#include <QSettings>
#include <QTableView>

namespace browser {

void TFormPrincipal::RxDBGrid1ColumnResized(int column, int width) {
    QSettings settings(QStringLiteral("extratos"), QStringLiteral("extratos"));
    saveColumnWidth(settings, column, width, d->gridFactor);
}

void TFormPrincipal::restoreColumnWidths() {
    const QSettings settings(QStringLiteral("extratos"), QStringLiteral("extratos"));
    const int screenWidth = screen()->geometry().width();
    for (int column = 0; column < ColumnCount; ++column)
        if (const std::optional<int> width = savedColumnWidth(settings, column, d->gridFactor, screenWidth))
            d->RxDBGrid1->setColumnWidth(column, *width);
}

}  // namespace browser
