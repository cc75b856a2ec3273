// The listed entries saved as a spreadsheet: an XLSX workbook or a CSV file that a Brazilian
// spreadsheet opens as it is. Over rows and a device; the window only picks the file.
#pragma once

#include "browser/statement_rows.h"

#include <QDate>
#include <QString>
#include <functional>

class QIODevice;

namespace browser {

enum class ExportFormat { Xlsx, Csv };

// By the file name's suffix; anything but ".csv" is a workbook.
ExportFormat exportFormatFor(const QString& path);

// The account and the period, above the titles of the workbook.
struct ExportHeading {
    QString accountKey;
    QDate from;
    QDate to;
};

// After each row with the rows written so far; false stops the export.
using ExportProgress = std::function<bool(int rowsWritten)>;

struct ExportResult {
    int rows = 0;
    bool stopped = false;  // what was written is incomplete: the caller discards it
};

// Writes the heading, the grid's titles and every row of `rows`, in their order, to `device`
// (open for writing). XLSX: real dates and numbers in Brazilian formats, a bold frozen title row,
// column widths that fit. CSV: UTF-8 with a byte-order mark, ";" between fields, amounts as
// "1234,56", dates as dd/mm/yyyy, texts quoted where needed. A failure to write throws
// platform::AppError.
ExportResult exportStatement(QIODevice& device, ExportFormat format, const ExportHeading& heading,
                             const StatementSource& rows, const ExportProgress& progress = {});

}  // namespace browser
