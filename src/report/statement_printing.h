// The run-time part of printing the statement: period, balances and band heights, the preview,
// and the same pages as a PDF file.
#pragma once

#include "report/page_painter.h"
#include "report/statement_report.h"

#include <QDate>
#include <QString>

class QWidget;

namespace report {

// The account and period lines (and the PDF file name they give), the three figures of the
// balances panel as shown there, and whether the daily subtotals and the summary print (only
// while that panel is open).
void fillStatementReport(TFormImprimir& form, const QString& accountKey, QDate from, QDate to, const QString& credito,
                         const QString& debito, const QString& bloqueado, bool balancesOpen);

// "extrato-<account>-<from>-<to>.pdf", dates as yyyy-mm-dd, only letters, digits, "-" and "_"
// taken from the account: a safe name on any file system.
QString statementPdfName(const QString& accountKey, QDate from, QDate to);

// Opens the modal preview, which counts the pages (`expectedRows`, when known, moves its bar) and
// lays out each page as it comes into view; from there the user prints or saves a PDF file. What
// the preview held is released when it closes.
void previewReport(TFormImprimir& form, const StatementRowsAt& rows, std::size_t expectedRows, QWidget* parent);

// The whole report as a PDF file, laid out and written page by page; `progress` hears of each
// page written and may stop it (false), which leaves no file. False when stopped.
bool writeReportPdf(TFormImprimir& form, const StatementRowsAt& rows, const QString& path,
                    const PageProgress& progress = {});

}  // namespace report
