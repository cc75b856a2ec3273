// The print preview of a report: maximized, fitted to the page width, pages laid out as they come
// into view; printing through the print dialog and saving a PDF file, each with a progress bar
// and "Parar".
#pragma once

#include "report/layout.h"

#include <QPrinter>
#include <QString>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QWidget;

namespace report {

class PreviewPages;

class ReportPreview {
public:
    // `expectedRows`, when known, moves the bar while the pages are counted. `pdfFileName` is
    // offered when the pages are saved as PDF.
    ReportPreview(std::unique_ptr<PagedLayout> pages, std::size_t expectedRows, const QString& pdfFileName,
                  QWidget* parent);
    ~ReportPreview();

    QDialog& dialog() { return *dialog_; }
    QPrinter& printer() { return printer_; }
    QAction* savePdfAction() const { return savePdf_; }
    QAction* printAction() const { return print_; }
    PreviewPages& pages() const { return *pages_; }

    // Modal; returns when the user closes the preview. The pages are counted in slices from the
    // event loop while it shows, then the first page is shown.
    int exec();

    bool prepared() const;
    // Counts the rest of the pages now, the bar moving; false when "Parar" stopped it.
    bool finishPreparing();

    // The pages the printer's range asks for, on the printer, or into its output file as PDF
    // (complete or not at all); false when stopped.
    bool print(QPrinter& target);
    // False when stopped; the file is then left as it was.
    bool savePdf(const QString& path);

private:
    class Work;
    void buildWindow();
    void prepareSlice();
    void showPages();
    void fitWidth();
    void fitPage();
    void zoomBy(double factor);
    void goToPage(std::size_t index);
    void followScroll();
    void askPrint();
    void askSavePdf();

    std::unique_ptr<PagedLayout> layout_;
    std::size_t expectedRows_;
    QString pdfFileName_;
    QPrinter printer_;
    std::unique_ptr<QDialog> dialog_;
    QToolBar* toolbar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PreviewPages* pages_ = nullptr;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* stop_ = nullptr;
    QAction* fitWidth_ = nullptr;
    QAction* fitPage_ = nullptr;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
    Work* work_ = nullptr;  // the long task running, if any
    bool shown_ = false;
};

}  // namespace report
