// The statement report: entries grouped by date with daily subtotals, and the balances summary.
#pragma once

#include "report/page_model.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace report {

class Report;
class ReportBand;
class ReportElement;

// One entry of the statement list, as the report prints it.
struct StatementRow {
    QDate data;
    QString documento;
    QString historico;
    QString ago;
    double valor = 0;
    QString situacao;
    QString localizado;
};

// Fills in the next row of the list; false past the last one.
using StatementSource = std::function<bool(StatementRow&)>;

// A source over rows held in memory; the vector must outlive the source.
StatementSource statementRows(const std::vector<StatementRow>& rows);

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
    report::PageModel prepare(const StatementSource& rows,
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
    StatementRow row_;  // the row the fields read while the report is laid out
};

}  // namespace report
