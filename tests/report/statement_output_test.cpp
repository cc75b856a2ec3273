// The statement report on paper: the PDF file read back with poppler, and the preview window
// with its pages counted in the event loop, printed, saved and stopped.
#include "page_query.h"
#include "platform/app_error.h"
#include "report/paper.h"
#include "report/preview_pages.h"
#include "report/report_preview.h"
#include "report/statement_printing.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using browser::StatementRow;
using report::rowsIn;
using report::TFormImprimir;

// Starts the program and waits up to 60 seconds for it to end, then returns its standard output
// read as UTF-8, which the accented texts of the report need. A program that cannot be started,
// runs too long or exits with a non-zero code records a failure without leaving the test, and the
// empty string returned makes the caller's text checks fail as well.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Two days of entries, chosen so that the report must close one day and open the next. The printed
// sub-totals follow from these values: 100.00 credited, less 30.00 debited, plus the 50.00 marked
// "*" gives 120,00 for the first day, and the single debit gives -2.500,75 for the second.
// Changing a value here changes the texts expected in the PDF test below.
std::vector<StatementRow> smallStatement() {
    const QDate day1(2024, 3, 5), day2(2024, 3, 6);
    return {{day1, "DOC-001", "TED RECEBIDA", "0001", 100.00, "C", "NÃO"},
            {day1, "DOC-002", "TARIFA", "0001", 30.00, "D", "SIM"},
            {day1, "DOC-003", "DEPOSITO BLOQUEADO", "0002", 50.00, "*", "NÃO"},
            {day2, "DOC-004", "PAGAMENTO FORNECEDOR", "0003", 2500.75, "D", "NÃO"}};
}

// Each test gets its own fixture object, so the folder starts empty and a paper set on the form in
// one test does not reach the next. QTemporaryDir deletes the folder with its files when the
// fixture goes.
class StatementOutput : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to an invalid
    // folder. The three amounts are ready-made texts that do not add up from the rows of
    // smallStatement(), so finding them in the PDF shows that the totals come from the form and
    // not from the entries.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        fillStatementReport(form_, "0001 - 12345-6", QDate(2024, 3, 1), QDate(2024, 3, 31), "1.000,00", "250,00",
                            "75,00", true);
    }

    QTemporaryDir dir_;
    TFormImprimir form_;
};

// Writes the same rows twice, first with the paper left alone and then on Letter, and reads the
// paper and title back with pdfinfo. The texts are then taken from the first file, which the later
// change of paper no longer touches.
TEST_F(StatementOutput, PdfHoldsTheReportTextsInOrderOnA4OrLetterPaper) {
    const std::vector<StatementRow> rows = smallStatement();
    const QString path = dir_.filePath("extrato.pdf");
    writeReportPdf(form_, rowsIn(rows), path);

    // No printer here: the paper of Brazil.
    const QString info = run("pdfinfo", {path});
    // The newline in the pattern ends the number, so that 10 or 12 pages do not pass for 1.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595 x 842 pts \(A4\))"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Extratos)"))) << info.toStdString();
    // The paper belongs to the form and holds for what is written after this line. Letter is 8.5
    // by 11 inches, which at 72 points to the inch gives the 612 x 792 looked for below.
    form_.setPaper(report::paperSize(report::Paper::Letter));
    const QString letter = dir_.filePath("letter.pdf");
    writeReportPdf(form_, rowsIn(rows), letter);
    EXPECT_TRUE(run("pdfinfo", {letter}).contains(QRegularExpression(R"(Page size:\s+612 x 792 pts \(letter\))")));

    // With -layout the columns of a row stay side by side on one line, so the texts come in
    // reading order. The final "-" sends them to standard output, where run() picks them up.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    const QStringList expected = {"EXTRATO",
                                  "Conta: 0001 - 12345-6",
                                  "De: 01/03/2024 até 31/03/2024",
                                  "Documento",
                                  "Histórico",
                                  "A.G. Origem",
                                  "Valor",
                                  "Situação",
                                  "Localizado",
                                  "05/03/2024",
                                  "DOC-001",
                                  "TED RECEBIDA",
                                  "0001",
                                  "100,00",
                                  "C",
                                  "NÃO",
                                  "DOC-002",
                                  "30,00",
                                  "SIM",
                                  "DOC-003",
                                  "50,00",
                                  "*",
                                  "SUB-TOTAL:",
                                  "120,00",
                                  "06/03/2024",
                                  "DOC-004",
                                  "PAGAMENTO FORNECEDOR",
                                  "2.500,75",
                                  "SUB-TOTAL:",
                                  "-2.500,75",
                                  "TOTAL DO CRÉDITO :",
                                  "1.000,00",
                                  "TOTAL DO DÉBITO :",
                                  "250,00",
                                  "TOTAL BLOQUEADO :",
                                  "75,00",
                                  "Data/Hora: ",
                                  "Página: 1 de 1"};
    // Each text is looked for from the end of the one before, so the list checks the order and a
    // text listed twice, such as "SUB-TOTAL:", must occur twice. Other text may stand between two
    // pieces.
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        // Fatal, because a missing piece gives -1 and the search for the next one would start from
        // a meaningless place.
        ASSERT_GE(found, 0) << "missing after position " << at << ": " << piece.toStdString() << "\n"
                            << text.toStdString();
        at = found + piece.size();
    }
}

// A long report is painted in parts on several threads and joined: every page once, in order,
// each numbered of the whole, the title and the texts as in a short one.
TEST_F(StatementOutput, PdfOfManyPagesHasEveryPageOnceInOrder) {
    std::vector<StatementRow> rows;
    // Every 70 rows the dates move on by a day, from no shift for rows 0 to 69 up to 57 days for
    // row 3999. The document numbers run from DOC-00000 to DOC-03999 without a gap, which lets the
    // loop over the sheets notice a lost, repeated or misplaced entry.
    for (int i = 0; i < 4000; ++i) {
        StatementRow row = smallStatement()[i % 4];
        row.data = row.data.addDays(i / 70);
        row.documento = QStringLiteral("DOC-%1").arg(i, 5, 10, QChar(u'0'));
        rows.push_back(row);
    }
    // The expected number of pages comes from the form's own pagination of the same rows, so the
    // test holds no fixed count that a change of layout or fonts would upset. The check below
    // makes sure that the report really is a long one.
    const std::size_t pages = form_.prepare(rowsIn(rows)).pages.size();
    ASSERT_GT(pages, 64u);
    const QString path = dir_.filePath("longo.pdf");
    std::vector<std::size_t> heard;
    // Returning true lets the writing go on to its end. The vector is filled without a lock, so
    // the test counts on the calls coming one at a time even though the pages are painted on
    // several threads.
    ASSERT_TRUE(writeReportPdf(form_, rowsIn(rows), path, [&](std::size_t done) {
        heard.push_back(done);
        return true;
    }));
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(pages)))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Extratos\n)"))) << info.toStdString();
    ASSERT_FALSE(heard.empty());
    // The counts may repeat but must not go back, and the last one has to be the whole report.
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), pages);

    const QString text = run("pdftotext", {"-layout", path, "-"});
    // pdftotext ends each page with a form feed, so the piece after the last one is empty and is
    // skipped. A page without any text would be skipped too, and the comparison of counts below
    // would then fail.
    const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(std::size_t(sheets.size()), pages);
    // Runs on across the sheets instead of starting again on each, so the first entry of a page
    // must be the one after the last entry of the page before.
    int document = 0;
    for (std::size_t page = 0; page < pages; ++page) {
        const QString& sheet = sheets[qsizetype(page)];
        EXPECT_TRUE(sheet.contains(QStringLiteral("Página: %1 de %2").arg(page + 1).arg(pages))) << page + 1;
        EXPECT_TRUE(sheet.contains(QStringLiteral("Documento"))) << page + 1;
        // The entries go on from the page before, none lost or twice.
        static const QRegularExpression documents(QStringLiteral("DOC-(\\d{5})"));
        for (auto match = documents.globalMatch(sheet); match.hasNext();)
            EXPECT_EQ(match.next().captured(1).toInt(), document++) << "page " << page + 1;
    }
    // Catches entries missing at the end, which the comparisons in the loop cannot see because no
    // match is left to compare.
    EXPECT_EQ(document, 4000);
}

// Two ways to fail: a list without rows, which must raise the error and leave no file behind, and
// a folder that does not exist. In the second case the message has to name the full path, so that
// the user can tell which place was refused.
TEST_F(StatementOutput, PdfOfAnEmptyListOrToAnUnwritablePlaceFailsWithoutAFile) {
    const std::vector<StatementRow> none;
    const QString empty = dir_.filePath("vazio.pdf");
    EXPECT_THROW(writeReportPdf(form_, rowsIn(none), empty), platform::AppError);
    EXPECT_FALSE(QFileInfo::exists(empty));

    const std::vector<StatementRow> rows = smallStatement();
    const QString unreachable = dir_.filePath("nao-existe/extrato.pdf");
    // Written out instead of EXPECT_THROW because the message of the error is checked as well. The
    // line after the call is reached only if nothing was thrown.
    try {
        writeReportPdf(form_, rowsIn(rows), unreachable);
        ADD_FAILURE() << "no error for " << unreachable.toStdString();
    } catch (const platform::AppError& error) {
        EXPECT_TRUE(error.message().contains(unreachable)) << error.what();
    }
}

// Follows one preview from its construction, through the counting of its pages, to scrolling by
// page number. The checks made before the wait depend on no event having been processed yet.
TEST_F(StatementOutput, PreviewIsMaximizedFitsThePageWidthAndShowsPagesOnceCounted) {
    std::vector<StatementRow> rows;
    for (int i = 0; i < 120; ++i) rows.push_back(smallStatement()[i % 4]);
    const std::size_t pageCount = form_.prepare(rowsIn(rows)).pages.size();
    ASSERT_GT(pageCount, 1u);

    const QString offered = QStringLiteral("extrato-0001-12345-6-2024-03-01-2024-03-31.pdf");
    report::ReportPreview preview(form_.paged(rowsIn(rows)), rows.size(), offered, nullptr);
    EXPECT_TRUE(preview.dialog().windowState() & Qt::WindowMaximized);
    // The print dialog names its file after the document; the job is titled as the report.
    EXPECT_EQ(preview.printer().docName(), offered);
    EXPECT_EQ(preview.printer().copyCount(), 1);
    auto* fitWidth = preview.dialog().findChild<QAction*>("fitWidthAction");
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_TRUE(fitWidth->isChecked());
    ASSERT_NE(preview.savePdfAction(), nullptr);
    EXPECT_EQ(preview.savePdfAction()->text(), "Salvar PDF...");
    // The pages are counted from the event loop.
    EXPECT_FALSE(preview.prepared());
    // Must come before anything that runs the event loop, since the count would otherwise have
    // begun.
    EXPECT_EQ(preview.pages().pageCount(), 0u);
    preview.dialog().resize(1000, 700);
    preview.dialog().show();
    // qWaitFor processes events until the condition holds or its default five seconds are over,
    // which gives the preview the event loop it counts its pages in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.prepared(); }));
    EXPECT_TRUE(preview.savePdfAction()->isEnabled());
    EXPECT_EQ(preview.pages().pageCount(), pageCount);
    EXPECT_EQ(preview.dialog().findChild<QLabel*>("TotalPaginas")->text().trimmed(),
              QStringLiteral("de %1").arg(pageCount));
    // Fitted to the width: the page fills the view but for its margins.
    auto* scroll = preview.dialog().findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Bounds from both sides: in a view 1000 pixels wide the page must be wider than 800, while
    // the widget that holds the pages may not exceed 1000, so no sideways scrolling is needed.
    EXPECT_GT(preview.pages().pageWidth(), scroll->viewport()->width() * 8 / 10);
    EXPECT_LE(preview.pages().width(), scroll->viewport()->width());

    // The page number follows the scrolling and takes the view to the page typed.
    auto* number = preview.dialog().findChild<QSpinBox*>("PaginaAtual");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value(), 1);
    number->setValue(int(pageCount));
    // Asks only that the lower edge of the view reach the top of the last page. The scroll bar
    // stops at its maximum, so a last page shorter than the view cannot come to the upper edge.
    // Pages count from 0 in pageTop() and from 1 in the number box.
    EXPECT_GE(scroll->verticalScrollBar()->value() + scroll->viewport()->height(),
              preview.pages().pageTop(pageCount - 1));
    preview.dialog().hide();
}

// Prints page 2 alone out of a report of several. The file must hold a single page that still
// carries its number within the whole report, "2 de" a total between 3 and 9 for these 120 rows.
TEST_F(StatementOutput, PreviewPrintsThePageRangeAskedForToAFileWithTheReportsTitle) {
    std::vector<StatementRow> rows;
    for (int i = 0; i < 120; ++i) rows.push_back(smallStatement()[i % 4]);
    report::ReportPreview preview(form_.paged(rowsIn(rows)), rows.size(), QStringLiteral("extrato.pdf"), nullptr);
    const QString printed = dir_.filePath("impresso.pdf");
    // A name ending in .pdf makes QPrinter write a PDF file, so the test needs no printer.
    preview.printer().setOutputFileName(printed);
    preview.printer().setPrintRange(QPrinter::PageRange);
    preview.printer().setFromTo(2, 2);
    // Called without showing the window or waiting for prepared(), so printing must also work when
    // the event loop has not counted the pages.
    ASSERT_TRUE(preview.print(preview.printer()));
    const QString info = run("pdfinfo", {printed});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Extratos\n)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << info.toStdString();
    EXPECT_TRUE(run("pdftotext", {printed, "-"}).contains(QRegularExpression("Página: 2 de [3-9]")));
    // The file is titled as the report, but after the job the printer must bear the offered file
    // name, which the print dialog uses the next time.
    EXPECT_EQ(preview.printer().docName(), "extrato.pdf");
}

// Opens the window small, notes the scroll position and its range, then enlarges the window. The
// range grows with the page, and the position must not move down with it.
TEST_F(StatementOutput, PreviewMadeLargerAfterItOpensStillShowsThePagesTop) {
    const std::vector<StatementRow> rows = smallStatement();
    report::ReportPreview preview(form_.paged(rowsIn(rows)), rows.size(), QStringLiteral("extrato.pdf"), nullptr);
    auto* scroll = preview.dialog().findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    preview.dialog().resize(800, 600);
    preview.dialog().show();
    // Waits for a range above 0 as well as for the pages, because without something to scroll the
    // comparisons below would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.prepared() && bar->maximum() > 0; }));
    const int top = bar->value();
    const int shorter = bar->maximum();
    // Makes sure that the view starts near the top, within the first quarter of the range.
    // Otherwise the final check would prove little.
    ASSERT_LT(top, shorter / 4);
    // As a window manager maximizes it: wider, so the page fitted to the width is taller.
    preview.dialog().resize(1366, 768);
    // The new layout arrives through events, so the position is read only once the range has grown
    // by more than 200 pixels. Reading it at once could pass on the old layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > shorter + 200; }));
    EXPECT_LE(bar->value(), top);
    preview.dialog().hide();
}

TEST_F(StatementOutput, PreviewOfAnEmptyListHasNothingToSave) {
    const std::vector<StatementRow> none;
    report::ReportPreview preview(form_.paged(rowsIn(none)), 0, QStringLiteral("extrato.pdf"), nullptr);
    // Does the counting at once, without the event loop. It succeeds for an empty list too, so the
    // actions below are disabled because there are no pages and not because the count is
    // unfinished.
    ASSERT_TRUE(preview.finishPreparing());
    EXPECT_FALSE(preview.savePdfAction()->isEnabled());
    EXPECT_FALSE(preview.printAction()->isEnabled());
    EXPECT_EQ(preview.pages().pageCount(), 0u);
}

// Leafing through a long report keeps a few pages laid out, not all it has shown; closing the
// preview lets go of them with the pagination.
TEST_F(StatementOutput, PreviewHoldsOnlyTheLastPagesShown) {
    std::vector<StatementRow> rows;
    for (int i = 0; i < 600; ++i) rows.push_back(smallStatement()[i % 4]);
    report::ReportPreview preview(form_.paged(rowsIn(rows)), rows.size(), QStringLiteral("extrato.pdf"), nullptr);
    ASSERT_TRUE(preview.finishPreparing());
    const std::size_t count = preview.pages().pageCount();
    // More than twice the pages that may be held, so that leafing through the report has to drop
    // earlier ones.
    ASSERT_GT(count, report::PreviewPages::kHeldPages * 2);
    auto* number = preview.dialog().findChild<QSpinBox*>("PaginaAtual");
    preview.dialog().resize(900, 700);
    preview.dialog().show();
    // Goes through the report from first to last, moving by the number box and painting a corner
    // of each page. The limit is checked after each page, not only at the end, so a passing excess
    // shows too.
    for (std::size_t page = 1; page <= count; ++page) {
        number->setValue(int(page));
        // Painted now, as the screen would: the page is laid out to be shown.
        preview.pages().grab(QRect(0, preview.pages().pageTop(page - 1), 50, 50));
        EXPECT_LE(preview.pages().heldPages(), report::PreviewPages::kHeldPages);
    }
    // Exactly full at the end: the preview does keep the pages it may keep, and does not stay
    // under the limit by holding none.
    EXPECT_EQ(preview.pages().heldPages(), report::PreviewPages::kHeldPages);
    preview.dialog().hide();
}

// "Parar" while the PDF is written, or closing the window then: no file under the name (an
// earlier one stays as it was) and the preview works on, saving the file when asked again.
TEST_F(StatementOutput, StoppingThePdfLeavesNoFileAndTheWindowUsable) {
    std::vector<StatementRow> rows;
    // Many rows keep the writing busy long enough for the window to handle events and be stopped
    // midway. They also give the report of at least 100 pages that the last check expects.
    for (int i = 0; i < 12000; ++i) {
        StatementRow row = smallStatement()[i % 4];
        row.data = row.data.addDays(i / 40);
        rows.push_back(row);
    }
    report::ReportPreview preview(form_.paged(rowsIn(rows)), rows.size(), QStringLiteral("extrato.pdf"), nullptr);
    preview.dialog().show();
    const QString path = dir_.filePath("extrato.pdf");
    const QString older = dir_.filePath("antigo.pdf");
    {
        // Closed at the end of this block, so the content is on disk before the preview is told to
        // write to the same name.
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // The text serves both as the label in failure messages and as the choice between button and
    // window in the timer below.
    struct Stop {
        const char* how;
        QString path;
    };
    for (const Stop& stop : {Stop{"Parar", path}, Stop{"closing the window", older}}) {
        SCOPED_TRACE(stop.how);
        bool barShown = false;
        // Runs when the writing first lets the window breathe.
        QTimer::singleShot(0, &preview.dialog(), [&] {
            barShown = preview.dialog().findChild<QProgressBar*>("PreviewProgress")->isVisible();
            if (QString(stop.how) == "Parar") preview.dialog().findChild<QPushButton*>("Parar")->click();
            else preview.dialog().close();
        });
        EXPECT_FALSE(preview.savePdf(stop.path));
        EXPECT_TRUE(barShown);
        // Closing during a write stops the write and leaves the window open. The bar is gone and
        // saving is possible again, in both cases.
        EXPECT_TRUE(preview.dialog().isVisible());
        EXPECT_FALSE(preview.dialog().findChild<QProgressBar*>("PreviewProgress")->isVisible());
        EXPECT_TRUE(preview.savePdfAction()->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile kept(older);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
    // The older file is the only one listed in the folder, so the stopped writes left no partly
    // written file under another name either.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"antigo.pdf"}));

    ASSERT_TRUE(preview.savePdf(path));
    EXPECT_TRUE(run("pdfinfo", {path}).contains(QRegularExpression(R"(Pages:\s+\d\d\d+\n)")));
    preview.dialog().hide();
}

}  // namespace
