/*
 * Stores a dragged width divided by the scaling factor and multiplies it back on reading, after
 * both directions have passed the same column check.
 */
#include "browser/column_widths.h"

#include "browser/statement_columns.h"

#include <QSettings>
#include <QString>
#include <cmath>

namespace browser {
namespace {

QString widthKey(int column) {
    return QStringLiteral("grade/larguras/") + QLatin1String(statementColumns()[column].column);
}

// The range test also protects the index in widthKey(), so it has to come first.
bool isKept(int column) { return column >= 0 && column < ColumnCount && column != ColObs; }

}  // namespace

void saveColumnWidth(QSettings& settings, int column, int pixels, double factor) {
    if (!isKept(column) || pixels <= 0 || factor <= 0) return;
    settings.setValue(widthKey(column), pixels / factor);
}

std::optional<int> savedColumnWidth(const QSettings& settings, int column, double factor, int screenWidth) {
    if (!isKept(column)) return std::nullopt;
    bool valid = false;
    const double design = settings.value(widthKey(column)).toDouble(&valid);
    if (!valid || !std::isfinite(design) || design <= 0) return std::nullopt;
    // 100 pixels saved at factor 1.25 are kept as 80 and come back as 160 at factor 2.
    const double pixels = std::nearbyint(design * factor);
    if (pixels < 1 || pixels > screenWidth) return std::nullopt;
    return int(pixels);
}

}  // namespace browser
