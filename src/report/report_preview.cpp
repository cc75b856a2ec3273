// The preview window: toolbar, the pages in a scroll area, and a bar with "Parar" for what takes
// long (counting the pages of a long list, printing, writing a PDF file).
#include "report/report_preview.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/stop_only_input.h"
#include "report/page_painter.h"
#include "report/pdf_file.h"
#include "report/preview_pages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {
namespace {

// A slice of counting pages from the event loop: well under a frame.
constexpr auto kSlice = std::chrono::milliseconds(8);
// How often a long task lets the window paint and "Parar" be pressed.
constexpr int kBreathMs = 30;

}  // namespace

// A long task inside the preview: the bar counts its steps, the window is painted between them
// and only "Parar" (or Esc, or closing the window) reaches it.
class ReportPreview::Work {
public:
    // Lives on the stack of the method that runs the task, so the window is back to normal on
    // every way out: done, stopped or thrown. The toolbar and the pages are disabled because
    // advanced() runs the event loop, and a second task started from there would work on the same
    // layout.
    Work(ReportPreview& preview, const QString& label, int steps)
        : preview_(preview),
          input_(preview.stop_, [&preview](QObject* watched) { return watched == preview.dialog_.get(); }) {
        // While this is set, a press of "Parar" goes to the task instead of closing the preview.
        // There is one pointer and the destructor clears it, so two tasks must never be nested.
        preview_.work_ = this;
        preview_.toolbar_->setEnabled(false);
        preview_.scroll_->setEnabled(false);
        preview_.progressLabel_->setText(label);
        // QProgressBar takes a range of 0 to 0 as a busy bar, so a task of unknown length gets one
        // step instead.
        preview_.progress_->setRange(0, std::max(steps, 1));
        preview_.progress_->setValue(0);
        preview_.progressLabel_->show();
        preview_.progress_->show();
        preview_.stop_->show();
        since_.start();
    }
    ~Work() {
        preview_.work_ = nullptr;
        preview_.progressLabel_->hide();
        preview_.progress_->hide();
        preview_.stop_->hide();
        preview_.toolbar_->setEnabled(true);
        preview_.scroll_->setEnabled(true);
    }

    void stop() { input_.requestStop(); }

    // False once stopped.
    bool advanced(int step) {
        // Within a task the window is served from here, so a task must call this often for "Parar"
        // to react. Calls within kBreathMs of the last pass skip the window and just read the stop
        // flag.
        if (since_.elapsed() >= kBreathMs) {
            preview_.progress_->setValue(step);
            QApplication::processEvents();
            since_.restart();
        }
        return !input_.stopRequested();
    }

private:
    ReportPreview& preview_;
    platform::StopOnlyInput input_;
    QElapsedTimer since_;
};

ReportPreview::ReportPreview(std::unique_ptr<PagedLayout> pages, std::size_t expectedRows, const QString& pdfFileName,
                             QWidget* parent)
    : layout_(std::move(pages)), expectedRows_(expectedRows), pdfFileName_(pdfFileName),
      printer_(QPrinter::HighResolution), dialog_(std::make_unique<QDialog>(parent)) {
    // The default printer, one copy (QPrinter's defaults), on the report's paper.
    setUpPrinter(printer_, layout_->paperSize(), layout_->title());
    printer_.setCopyCount(1);
    // The print dialog offers a file named after the document: the name "Salvar PDF" offers.
    // The job itself keeps the report's title.
    if (!pdfFileName_.isEmpty()) printer_.setDocName(pdfFileName_);
    buildWindow();
    dialog_->setWindowState(Qt::WindowMaximized);
    // The count starts from the event loop, so the window can come up first. The dialog is the
    // timer's context: once it is destroyed, no slice runs on a dead preview.
    QTimer::singleShot(0, dialog_.get(), [this] { prepareSlice(); });
}

// Defined here, where QDialog is complete, as its unique_ptr needs. Members go in reverse order,
// so dialog_ and the page widget that calls into layout_ are gone before layout_ is.
ReportPreview::~ReportPreview() = default;

void ReportPreview::buildWindow() {
    QDialog& dialog = *dialog_;
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("Visualizar impressão"));
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar_ = new QToolBar(&dialog);
    layout->addWidget(toolbar_);
    auto action = [this](const char* name, const QString& text, const QKeySequence& keys, std::function<void()> slot) {
        QAction* made = toolbar_->addAction(text);
        made->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) made->setShortcut(keys);
        QObject::connect(made, &QAction::triggered, dialog_.get(),
                         [this, slot = std::move(slot)] { platform::guarded(dialog_.get(), slot); });
        return made;
    };
    fitWidth_ = action("fitWidthAction", QStringLiteral("Ajustar à largura"), {}, [this] { fitWidth(); });
    fitPage_ = action("fitPageAction", QStringLiteral("Página inteira"), {}, [this] { fitPage(); });
    fitWidth_->setCheckable(true);
    fitPage_->setCheckable(true);
    fitWidth_->setChecked(true);
    action("zoomInAction", QStringLiteral("Ampliar"), QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    action("zoomOutAction", QStringLiteral("Reduzir"), QKeySequence::ZoomOut, [this] { zoomBy(0.8); });
    toolbar_->addSeparator();
    QAction* first = toolbar_->addAction(QStringLiteral("|<"));
    first->setToolTip(QStringLiteral("Primeira página"));
    QAction* previous = toolbar_->addAction(QStringLiteral("<"));
    previous->setToolTip(QStringLiteral("Página anterior"));
    pageNumber_ = new QSpinBox(toolbar_);
    pageNumber_->setObjectName(QStringLiteral("PaginaAtual"));
    pageNumber_->setRange(0, 0);
    toolbar_->addWidget(pageNumber_);
    pageCount_ = new QLabel(toolbar_);
    pageCount_->setObjectName(QStringLiteral("TotalPaginas"));
    toolbar_->addWidget(pageCount_);
    QAction* next = toolbar_->addAction(QStringLiteral(">"));
    next->setToolTip(QStringLiteral("Próxima página"));
    QAction* lastPage = toolbar_->addAction(QStringLiteral(">|"));
    lastPage->setToolTip(QStringLiteral("Última página"));
    // The box counts from 1, the pages from 0. Its 0 before the count ends must not become -1,
    // which as std::size_t would be a huge index.
    auto current = [this] { return std::size_t(std::max(pageNumber_->value() - 1, 0)); };
    QObject::connect(first, &QAction::triggered, dialog_.get(), [this] { goToPage(0); });
    // Without the test, 0 - 1 would wrap around and goToPage() would cut it to the last page.
    QObject::connect(previous, &QAction::triggered, dialog_.get(),
                     [this, current] { goToPage(current() == 0 ? 0 : current() - 1); });
    QObject::connect(next, &QAction::triggered, dialog_.get(), [this, current] { goToPage(current() + 1); });
    QObject::connect(lastPage, &QAction::triggered, dialog_.get(),
                     [this] { goToPage(pages_->pageCount() == 0 ? 0 : pages_->pageCount() - 1); });
    QObject::connect(pageNumber_, &QSpinBox::valueChanged, dialog_.get(), [this](int page) {
        if (page > 0) goToPage(std::size_t(page - 1));
    });
    toolbar_->addSeparator();
    print_ = action("printAction", QStringLiteral("Imprimir..."), QKeySequence::Print, [this] { askPrint(); });
    savePdf_ = action("SalvarPdf", QStringLiteral("Salvar PDF..."), {}, [this] { askSavePdf(); });
    // While the pages are counted they stay available: each finishes the count first.

    scroll_ = new QScrollArea(&dialog);
    scroll_->setObjectName(QStringLiteral("PreviewScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pages_ = new PreviewPages(layout_->paperSize());
    scroll_->setWidget(pages_);
    scroll_->verticalScrollBar()->setSingleStep(20);
    layout->addWidget(scroll_, 1);
    QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, dialog_.get(),
                     [this] { followScroll(); });

    auto* status = new QHBoxLayout;
    status->setContentsMargins(6, 4, 6, 4);
    progressLabel_ = new QLabel(QStringLiteral("Preparando o relatório..."), &dialog);
    progress_ = new QProgressBar(&dialog);
    progress_->setObjectName(QStringLiteral("PreviewProgress"));
    stop_ = new QPushButton(QStringLiteral("Parar"), &dialog);
    stop_->setObjectName(QStringLiteral("Parar"));
    status->addWidget(progressLabel_);
    status->addWidget(progress_, 1);
    status->addWidget(stop_);
    layout->addLayout(status);
    // During finishPreparing() the pages are not prepared yet either, so work_ is asked first: the
    // press then ends that task alone and the preview stays open.
    QObject::connect(stop_, &QPushButton::clicked, dialog_.get(), [this] {
        if (work_) work_->stop();
        // Stopping the count closes the preview: there is nothing to show without it.
        else if (!prepared()) dialog_->reject();
    });
    // QProgressBar counts in int, so larger row counts are cut. 0 expected rows give 0 to 0, a
    // busy bar without a known end.
    progress_->setRange(0, int(std::min<std::size_t>(expectedRows_, std::numeric_limits<int>::max())));
    progress_->setValue(0);

    // Made larger after it is shown (a window manager maximizes it then), the fitted page keeps
    // the top of the page shown in view.
    struct Resized : QObject {
        explicit Resized(ReportPreview& preview) : QObject(preview.scroll_), preview_(preview) {}
        bool eventFilter(QObject*, QEvent* event) override {
            // The viewport already has its new size here. At most one of the two is checked; after
            // a zoom neither is, and the chosen width survives a resize.
            if (event->type() == QEvent::Resize) {
                if (preview_.fitWidth_->isChecked()) preview_.fitWidth();
                if (preview_.fitPage_->isChecked()) preview_.fitPage();
            }
            return false;
        }
        ReportPreview& preview_;
    };
    scroll_->viewport()->installEventFilter(new Resized(*this));
    fitWidth();
}

int ReportPreview::exec() { return platform::dialogs().execModal(*dialog_); }

bool ReportPreview::prepared() const { return layout_->paginated(); }

// One slice for each turn of the event loop: a slice that leaves rows to count queues the next, so
// painting and input get their turn between them. A slice still queued when finishPreparing() has
// shown the pages ends at the first test.
void ReportPreview::prepareSlice() {
    if (shown_) return;
    platform::guarded(dialog_.get(), [this] {
        try {
            if (!layout_->paginate(kSlice)) {
                // QProgressBar ignores a value beyond its range, so with more rows than expected
                // the bar is held at its end.
                progress_->setValue(int(std::min<std::size_t>(layout_->rowsPaginated(), progress_->maximum())));
                QTimer::singleShot(0, dialog_.get(), [this] { prepareSlice(); });
                return;
            }
        } catch (...) {
            // No report cut short: the preview goes with the failure.
            dialog_->reject();
            throw;
        }
        showPages();
    });
}

// Takes up the count where the slices left it, as both move the same layout_. Printing and saving
// call this first because they need the total.
bool ReportPreview::finishPreparing() {
    if (prepared()) {
        showPages();
        return true;
    }
    Work work(*this, QStringLiteral("Preparando o relatório..."), progress_->maximum());
    while (!layout_->paginate(std::chrono::milliseconds(kBreathMs)))
        if (!work.advanced(int(layout_->rowsPaginated()))) return false;
    showPages();
    return true;
}

// Takes effect once, whichever of prepareSlice() and finishPreparing() ends the count; a later
// call leaves the pages and the scroll position alone.
void ReportPreview::showPages() {
    if (shown_) return;
    shown_ = true;
    const std::size_t count = layout_->pageCount();
    pages_->setPages(count, [this](std::size_t index) { return layout_->page(index); });
    // Comes after setPages(), because raising the minimum moves the box from 0 to 1, and its
    // signal calls goToPage(), which needs the pages.
    pageNumber_->setRange(count == 0 ? 0 : 1, int(count));
    pageCount_->setText(QStringLiteral(" de %1 ").arg(count));
    progressLabel_->hide();
    progress_->hide();
    stop_->hide();
    print_->setEnabled(count > 0);
    savePdf_->setEnabled(count > 0);
    if (fitWidth_->isChecked()) fitWidth();
    followScroll();
}

void ReportPreview::fitWidth() {
    // A click on the action already checked has just unchecked it; this puts the mark back.
    // setChecked() does not send triggered, so the method is not entered again.
    fitWidth_->setChecked(true);
    fitPage_->setChecked(false);
    const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
    // Room for the scroll bar is kept even while it is hidden: when it appears and narrows the
    // viewport by its width, the page still fits without scrolling sideways.
    pages_->setPageWidth(scroll_->viewport()->width() - 2 * PreviewPages::kGap - scrollBar);
}

void ReportPreview::fitPage() {
    fitPage_->setChecked(true);
    fitWidth_->setChecked(false);
    const QSizeF paper = layout_->paperSize();
    const int height = scroll_->viewport()->height() - 2 * PreviewPages::kGap;
    // The narrower of two widths: the one the viewport has, and the one at which the page is as
    // high as the view. With 891 pixels left in height, A4 gives 891 * 210 / 297 = 630.
    pages_->setPageWidth(
        std::min(scroll_->viewport()->width() - 2 * PreviewPages::kGap, int(height * paper.width() / paper.height())));
}

void ReportPreview::zoomBy(double factor) {
    fitWidth_->setChecked(false);
    fitPage_->setChecked(false);
    // Read before the width changes, which moves the tops of the pages; goToPage() then returns to
    // the top of the same page.
    const std::size_t page = pages_->pageAt(scroll_->verticalScrollBar()->value());
    pages_->setPageWidth(std::clamp(int(pages_->pageWidth() * factor), 100, 8000));
    goToPage(page);
}

void ReportPreview::goToPage(std::size_t index) {
    if (pages_->pageCount() == 0) return;
    index = std::min(index, pages_->pageCount() - 1);
    scroll_->verticalScrollBar()->setValue(pages_->pageTop(index) - PreviewPages::kGap / 2);
}

void ReportPreview::followScroll() {
    if (pages_->pageCount() == 0) return;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // The page filling the middle of the view.
    const int middle = bar->value() + scroll_->viewport()->height() / 2;
    // Without this, setting the number while the user scrolls would call goToPage() and jump to
    // the top of that page.
    const QSignalBlocker quiet(pageNumber_);
    // At the very top the first page counts, even if small pages put a later one in the middle of
    // the view.
    pageNumber_->setValue(int(pages_->pageAt(bar->value() == 0 ? 0 : middle)) + 1);
}

void ReportPreview::askPrint() {
    if (!finishPreparing()) return;
    QPrintDialog ask(&printer_, dialog_.get());
    ask.setMinMax(1, int(layout_->pageCount()));
    ask.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (platform::dialogs().execModal(ask) != QDialog::Accepted) return;
    print(printer_);
}

bool ReportPreview::print(QPrinter& target) {
    if (!finishPreparing() || layout_->pageCount() == 0) return false;
    std::size_t first = 0;
    std::size_t last = layout_->pageCount() - 1;
    // Printer pages count from 1, and a first page of 0 means no range was set. Of 10 pages, 3 to
    // 5 become indexes 2 to 4; 3 to 99 end at index 9; an end before the start, 3 to 2, prints
    // page 3 alone.
    if (target.printRange() == QPrinter::PageRange && target.fromPage() > 0) {
        first = std::min(std::size_t(target.fromPage() - 1), last);
        last = std::clamp(std::size_t(std::max(target.toPage(), target.fromPage()) - 1), first, last);
    }
    PageSource range{last - first + 1, [this, first](std::size_t index) { return layout_->page(first + index); },
                     layout_->paperSize(), layout_->title()};
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty()) {
        // A file that the print dialog names is written like "Salvar PDF": whole or not at all.
        Work work(*this, QStringLiteral("Gravando o PDF..."), int(range.count));
        return writePdf(range, target.outputFileName(), [&](std::size_t done) { return work.advanced(int(done)); });
    }
    // The job carries the report's title while it is painted; the name the print dialog offers is
    // put back afterwards for the next time.
    const QString offered = target.docName();
    target.setDocName(layout_->title());
    bool complete = false;
    {
        Work work(*this, QStringLiteral("Imprimindo..."), int(range.count));
        complete = paintPages(range, target, [&](std::size_t done) { return work.advanced(int(done)); });
    }
    // Drops the job, as the pages painted before the stop may already be part of it.
    if (!complete) target.abort();
    target.setDocName(offered);
    return complete;
}

void ReportPreview::askSavePdf() {
    QString path = platform::dialogs().saveFile(
        QStringLiteral("Salvar PDF"), QStringLiteral("Arquivos PDF (*.pdf)|*.pdf"), pdfFileName_, dialog_.get());
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    if (!savePdf(path))
        platform::dialogs().showMessage(platform::MessageKind::Information,
                                        QStringLiteral("Gravação interrompida; nenhum arquivo foi gravado."),
                                        dialog_.get());
}

bool ReportPreview::savePdf(const QString& path) {
    if (!finishPreparing()) return false;
    // Thrown, because false is what askSavePdf() reports as an interrupted save.
    if (layout_->pageCount() == 0) throw platform::AppError(QStringLiteral("O relatório não tem páginas para gravar."));
    PageSource all{layout_->pageCount(), [this](std::size_t index) { return layout_->page(index); },
                   layout_->paperSize(), layout_->title()};
    Work work(*this, QStringLiteral("Gravando o PDF..."), int(all.count));
    return writePdf(all, path, [&](std::size_t done) { return work.advanced(int(done)); });
}

}  // namespace report
