// The print preview of laid-out pages: maximized, fitted to the page width, printing through the
// preview's print dialog, with an action that saves the same pages as a PDF file.
#pragma once

#include "report/page_model.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

class QAction;
class QWidget;

namespace report {

class ReportPreview {
public:
    // `pdfFileName` is offered when the pages are saved as PDF.
    ReportPreview(PageModel pages, const QString& pdfFileName, QWidget* parent);

    QPrintPreviewDialog& dialog() { return dialog_; }
    QPrinter& printer() { return printer_; }
    QAction* savePdfAction() const { return savePdf_; }

    // Modal; returns when the user closes the preview or has printed.
    int exec();

private:
    void savePdf();

    PageModel pages_;
    QString pdfFileName_;
    QPrinter printer_;
    QPrintPreviewDialog dialog_;
    QAction* savePdf_ = nullptr;
};

}  // namespace report
