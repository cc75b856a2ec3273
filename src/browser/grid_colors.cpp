// Row colour rule of the statement grid.
#include "browser/grid_colors.h"

#include "store/statement_domain.h"

namespace browser {

std::optional<QColor> RxDBGrid1GetCellParams(const QString& situacao, const QString& localizado, bool selected) {
    std::optional<QColor> colour;
    using namespace store;
    // Separate ifs, not a chain, because the last match wins: a located credit goes from blue to
    // green, and to white when selected. An unknown situation alone sets no colour.
    if (situacao == situation::kCredit) colour = QColor(0, 0, 255);
    if (situacao == situation::kDebit) colour = QColor(255, 0, 0);
    if (situacao == situation::kBlocked) colour = QColor(0, 0, 0);
    if (localizado == located::kYes) colour = QColor(0, 128, 0);
    if (selected) colour = QColor(255, 255, 255);
    return colour;
}

}  // namespace browser
