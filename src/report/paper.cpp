// The paper choice from the printer's default and the locale.
#include "report/paper.h"

#include <QPrinterInfo>

namespace report {

Paper choosePaper(std::optional<QPageSize::PageSizeId> printerDefault, const QLocale& locale) {
    if (printerDefault == QPageSize::A4) return Paper::A4;
    if (printerDefault == QPageSize::Letter) return Paper::Letter;
    // Letter is the paper of the countries that measure in US units; A4 everywhere else, Brazil included.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? Paper::Letter : Paper::A4;
}

Paper defaultPaper() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    std::optional<QPageSize::PageSizeId> size;
    if (!printer.isNull()) size = printer.defaultPageSize().id();
    return choosePaper(size, QLocale());
}

QSizeF paperSize(Paper paper) {
    return QPageSize::size(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter, QPageSize::Millimeter);
}

}  // namespace report
