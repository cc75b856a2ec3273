// The run-time part of printing the statement: period, balances and band heights, the preview,
// and the same pages as a PDF file.
#pragma once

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

// Lays out the report over the rows at once and opens the modal preview, from which the user
// prints to the default printer or saves a PDF file.
void previewReport(TFormImprimir& form, const browser::StatementSource& rows, QWidget* parent);

void writeReportPdf(TFormImprimir& form, const browser::StatementSource& rows, const QString& path);

}  // namespace report
