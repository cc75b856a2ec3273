// Row colour rule of the statement grid.
#include "browser/grid_colors.h"

namespace browser {

std::optional<QColor> RxDBGrid1GetCellParams(const QString& situacao, const QString& localizado, bool selected) {
    std::optional<QColor> colour;
    if (situacao == u"C") colour = QColor(0, 0, 255);
    if (situacao == u"D") colour = QColor(255, 0, 0);
    if (situacao == u"*") colour = QColor(0, 0, 0);
    if (localizado == u"SIM") colour = QColor(0, 128, 0);
    if (selected) colour = QColor(255, 255, 255);
    return colour;
}

}  // namespace browser
