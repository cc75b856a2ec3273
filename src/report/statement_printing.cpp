// Filling in and showing the statement report.
#include "report/statement_printing.h"

#include "platform/formatting.h"
#include "report/page_painter.h"
#include "report/report_band.h"
#include "report/report_element.h"
#include "report/report_preview.h"
#include "report/units.h"

void fillStatementReport(TFormImprimir& form, QDate from, QDate to, const QString& credito, const QString& debito,
                         const QString& bloqueado, bool balancesOpen) {
    form.QrPeriodo->setText(QStringLiteral("De: ") + platform::formatShortDate(from) + QStringLiteral(" até ") +
                            platform::formatShortDate(to));
    form.QrCredito->setText(credito);
    form.QrDebito->setText(debito);
    form.QrBloqueado->setText(bloqueado);
    // Heights in screen units of 1/96 inch, as designed; 0 leaves the band out.
    form.QrSaldos->setHeight(balancesOpen ? report::mmFromPixels96(60) : 0);
    form.QrSubTotal->setHeight(balancesOpen ? report::mmFromPixels96(18) : 0);
}

void previewReport(TFormImprimir& form, const StatementSource& rows, QWidget* parent) {
    report::ReportPreview preview(form.prepare(rows), parent);
    preview.exec();
}

void writeReportPdf(TFormImprimir& form, const StatementSource& rows, const QString& path) {
    report::writePdf(form.prepare(rows), path);
}
