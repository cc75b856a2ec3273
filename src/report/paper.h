// Which paper the report is laid out on: the default printer's when it is A4 or Letter, else
// the one of the user's country.
#pragma once

#include <QLocale>
#include <QPageSize>
#include <QSizeF>
#include <optional>

namespace report {

enum class Paper { A4, Letter };

// `printerDefault`: the default printer's paper, none without a printer.
Paper choosePaper(std::optional<QPageSize::PageSizeId> printerDefault, const QLocale& locale);

// For the default printer, if any, and the user's locale.
Paper defaultPaper();

// Portrait, millimetres.
QSizeF paperSize(Paper paper);

}  // namespace report
