// The statement grid's font colour per cell, from the current row's situation and located mark.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace browser {

// Each later rule overrides the earlier: C blue, D red, * black, located green, selected white.
// No value means the grid's own font colour.
std::optional<QColor> RxDBGrid1GetCellParams(const QString& situacao, const QString& localizado, bool selected);

}  // namespace browser
