// The statement report: entries grouped by date with daily subtotals, and the balances summary.
#pragma once

#include "browser/statement_rows.h"
#include "report/page_model.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>

namespace report {

class Report;
class ReportBand;
class ReportElement;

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

    // Lays out the report over the rows, read once from first to last.
    report::PageModel prepare(const browser::StatementSource& rows,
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
