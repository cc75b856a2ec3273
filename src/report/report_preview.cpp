// Print preview over the page model; the preview, the printer and the PDF share one painting code.
#include "report/report_preview.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "report/page_painter.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsView>
#include <QToolBar>

namespace report {

ReportPreview::ReportPreview(PageModel pages, const QString& pdfFileName, QWidget* parent)
    : pages_(std::move(pages)), pdfFileName_(pdfFileName), printer_(QPrinter::HighResolution),
      dialog_(&printer_, parent) {
    // The default printer, one copy (QPrinter's defaults), on the report's paper.
    setUpPrinter(printer_, pages_);
    printer_.setCopyCount(1);
    // The print dialog offers a file named after the document: the name "Salvar PDF" offers.
    // The job itself keeps the report's title.
    if (!pdfFileName_.isEmpty()) printer_.setDocName(pdfFileName_);

    QObject::connect(&dialog_, &QPrintPreviewDialog::paintRequested, &dialog_, [this](QPrinter* target) {
        const QString offered = target->docName();
        target->setDocName(pages_.title);
        platform::guarded(&dialog_, [&] { paintPages(pages_, *target); });
        target->setDocName(offered);
    });

    if (QAction* fitWidth = dialog_.findChild<QAction*>(QStringLiteral("fitWidthAction"))) fitWidth->trigger();
    // Made larger after it is shown (a window manager maximizes it then), the fitted page keeps
    // its top in view instead of scrolling to its middle.
    if (auto* view = dialog_.findChild<QGraphicsView*>()) {
        view->setTransformationAnchor(QGraphicsView::NoAnchor);
        view->setResizeAnchor(QGraphicsView::NoAnchor);
    }
    if (QToolBar* toolbar = dialog_.findChild<QToolBar*>()) {
        toolbar->addSeparator();
        savePdf_ = toolbar->addAction(QStringLiteral("Salvar PDF..."));
        savePdf_->setObjectName(QStringLiteral("SalvarPdf"));
        savePdf_->setEnabled(!pages_.pages.empty());
        QObject::connect(savePdf_, &QAction::triggered, &dialog_,
                         [this] { platform::guarded(&dialog_, [this] { savePdf(); }); });
    }
    dialog_.setWindowState(Qt::WindowMaximized);
}

int ReportPreview::exec() { return platform::dialogs().execModal(dialog_); }

void ReportPreview::savePdf() {
    QString path = platform::dialogs().saveFile(QStringLiteral("Salvar PDF"),
                                                QStringLiteral("Arquivos PDF (*.pdf)|*.pdf"), pdfFileName_, &dialog_);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    writePdf(pages_, path);
}

}  // namespace report
