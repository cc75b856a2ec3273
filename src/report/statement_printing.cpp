// Filling in and showing the statement report.
#include "report/statement_printing.h"

#include "platform/formatting.h"
#include "report/freed_memory.h"
#include "report/page_painter.h"
#include "report/paper.h"
#include "report/pdf_file.h"
#include "report/report_band.h"
#include "report/report_element.h"
#include "report/report_preview.h"
#include "report/units.h"

namespace report {

// Each run of characters outside the plain set becomes one dash, and dashes at the ends go:
// "/12.345-6/" gives "12-345-6". An account with nothing plain in it is left out of the name.
QString statementPdfName(const QString& accountKey, QDate from, QDate to) {
    QString account;
    for (const QChar c : accountKey) {
        // The limit of 128 is needed because isLetterOrNumber() also accepts accented letters; "é"
        // becomes a dash.
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
        if (plain) account += c;
        else if (!account.endsWith(u'-')) account += u'-';
    }
    while (account.startsWith(u'-')) account.remove(0, 1);
    while (account.endsWith(u'-')) account.chop(1);
    QStringList parts{QStringLiteral("extrato")};
    if (!account.isEmpty()) parts << account;
    parts << from.toString(Qt::ISODate) << to.toString(Qt::ISODate);
    return parts.join(u'-') + QStringLiteral(".pdf");
}

// Run before the report is laid out. Sets its values anew on each call, so a form can be filled
// again: the heights come back when the balances are open after a call that hid them.
void fillStatementReport(TFormImprimir& form, const QString& accountKey, QDate from, QDate to, const QString& credito,
                         const QString& debito, const QString& bloqueado, bool balancesOpen) {
    form.setPaper(report::paperSize(report::defaultPaper()));
    form.QrConta->setText(accountKey.isEmpty() ? QString() : QStringLiteral("Conta: ") + accountKey);
    form.pdfFileName = statementPdfName(accountKey, from, to);
    form.QrPeriodo->setText(QStringLiteral("De: ") + platform::formatShortDate(from) + QStringLiteral(" até ") +
                            platform::formatShortDate(to));
    form.QrCredito->setText(credito);
    form.QrDebito->setText(debito);
    form.QrBloqueado->setText(bloqueado);
    // Heights in screen units of 1/96 inch, as the report's layout gives them; 0 leaves the band out.
    form.QrSaldos->setHeight(balancesOpen ? report::mmFromPixels96(60) : 0);
    form.QrSubTotal->setHeight(balancesOpen ? report::mmFromPixels96(18) : 0);
}

void previewReport(TFormImprimir& form, const StatementRowsAt& rows, std::size_t expectedRows, QWidget* parent) {
    {
        report::ReportPreview preview(form.paged(rows), expectedRows, form.pdfFileName, parent);
        preview.exec();
    }
    // Comes after the inner block, so that the preview with its layout and pages is already
    // destroyed.
    returnFreedMemory();
}

bool writeReportPdf(TFormImprimir& form, const StatementRowsAt& rows, const QString& path,
                    const PageProgress& progress) {
    const std::unique_ptr<PagedLayout> layout = form.paged(rows);
    // Counts all pages in one go, as the page source below states the total up front. The layout
    // is local and the source refers to it, so it has to last until writePdf() returns.
    layout->paginate();
    const PageSource pages{layout->pageCount(), [&](std::size_t index) { return layout->page(index); },
                           layout->paperSize(), layout->title()};
    return report::writePdf(pages, path, progress);
}

}  // namespace report
