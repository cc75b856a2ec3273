// The statement report: entries grouped by date with daily subtotals, and the balances summary.
#pragma once

#include "browser/statement_rows.h"
#include "report/layout.h"
#include "report/page_model.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Report;
class ReportBand;
class ReportElement;

// Fills `row` with the entry at `index`, at least `part` of it (the date, the amount and the
// situation make the structure); false past the last entry.
using StatementRowsAt = std::function<bool(std::size_t index, RowPart part, browser::StatementRow& row)>;

// Over entries in memory, which must outlive it.
StatementRowsAt rowsIn(const std::vector<browser::StatementRow>& rows);

// The report definition. Never shown: it only holds the report and its bands, each element
// found by its objectName under `QuickRep1`.
class TFormImprimir : public QObject {
    Q_OBJECT
public:
    explicit TFormImprimir(QObject* parent = nullptr);

    // A4 unless set otherwise; the columns fit A4 and Letter alike.
    void setPaper(QSizeF mm);
    // Offered when the preview saves a PDF file.
    QString pdfFileName;

    // Lays out every page of the report over the rows.
    report::PageModel prepare(const StatementRowsAt& rows, const QDateTime& preparedAt = QDateTime::currentDateTime());
    // The pages to be laid out one by one once paginated; the form and the rows must outlive it.
    std::unique_ptr<PagedLayout> paged(StatementRowsAt rows,
                                       const QDateTime& preparedAt = QDateTime::currentDateTime());

    report::Report* QuickRep1;
    report::ReportBand* QRBand3;
    report::ReportBand* QRGroup1;
    report::ReportBand* DetailBand1;
    report::ReportBand* QrSubTotal;
    report::ReportBand* QrSaldos;
    report::ReportBand* QRBand4;
    report::ReportElement* QrPeriodo;
    report::ReportElement* QrConta;  // the account key, left of the period
    report::ReportElement* QrCredito;
    report::ReportElement* QrDebito;
    report::ReportElement* QrBloqueado;

private:
    browser::StatementRow row_;  // the row the fields read while the report is laid out
};

}  // namespace report
