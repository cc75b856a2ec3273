// The statement report on paper: the PDF file read back with poppler, and the preview window
// built (not run) with its pages painted.
#include "page_query.h"
#include "platform/app_error.h"
#include "report/paper.h"
#include "report/report_preview.h"
#include "report/statement_printing.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using browser::StatementRow;
using browser::statementRows;
using report::TFormImprimir;

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::vector<StatementRow> smallStatement() {
    const QDate day1(2024, 3, 5), day2(2024, 3, 6);
    return {{day1, "DOC-001", "TED RECEBIDA", "0001", 100.00, "C", "NÃO"},
            {day1, "DOC-002", "TARIFA", "0001", 30.00, "D", "SIM"},
            {day1, "DOC-003", "DEPOSITO BLOQUEADO", "0002", 50.00, "*", "NÃO"},
            {day2, "DOC-004", "PAGAMENTO FORNECEDOR", "0003", 2500.75, "D", "NÃO"}};
}

class StatementOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        fillStatementReport(form_, "0001 - 12345-6", QDate(2024, 3, 1), QDate(2024, 3, 31), "1.000,00", "250,00",
                            "75,00", true);
    }

    QTemporaryDir dir_;
    TFormImprimir form_;
};

TEST_F(StatementOutput, PdfHoldsTheReportTextsInOrderOnA4OrLetterPaper) {
    const std::vector<StatementRow> rows = smallStatement();
    const QString path = dir_.filePath("extrato.pdf");
    writeReportPdf(form_, statementRows(rows), path);

    // No printer here: the paper of Brazil.
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+1\n)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595 x 842 pts \(A4\))"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Title:\s+Extratos)"))) << info.toStdString();
    form_.setPaper(report::paperSize(report::Paper::Letter));
    const QString letter = dir_.filePath("letter.pdf");
    writeReportPdf(form_, statementRows(rows), letter);
    EXPECT_TRUE(run("pdfinfo", {letter}).contains(QRegularExpression(R"(Page size:\s+612 x 792 pts \(letter\))")));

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
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << "missing after position " << at << ": " << piece.toStdString() << "\n"
                            << text.toStdString();
        at = found + piece.size();
    }
}

TEST_F(StatementOutput, PdfOfAnEmptyListOrToAnUnwritablePlaceFailsWithoutAFile) {
    const std::vector<StatementRow> none;
    const QString empty = dir_.filePath("vazio.pdf");
    EXPECT_THROW(writeReportPdf(form_, statementRows(none), empty), platform::AppError);
    EXPECT_FALSE(QFileInfo::exists(empty));

    const std::vector<StatementRow> rows = smallStatement();
    const QString unreachable = dir_.filePath("nao-existe/extrato.pdf");
    try {
        writeReportPdf(form_, statementRows(rows), unreachable);
        ADD_FAILURE() << "no error for " << unreachable.toStdString();
    } catch (const platform::AppError& error) {
        EXPECT_TRUE(error.message().contains(unreachable)) << error.what();
    }
}

TEST_F(StatementOutput, PreviewIsMaximizedFitsThePageWidthAndPaintsEveryPage) {
    std::vector<StatementRow> rows;
    for (int i = 0; i < 120; ++i) rows.push_back(smallStatement()[i % 4]);
    report::PageModel pages = form_.prepare(statementRows(rows));
    const std::size_t pageCount = pages.pages.size();
    ASSERT_GT(pageCount, 1u);

    const QString offered = QStringLiteral("extrato-0001-12345-6-2024-03-01-2024-03-31.pdf");
    report::ReportPreview preview(std::move(pages), offered, nullptr);
    EXPECT_TRUE(preview.dialog().windowState() & Qt::WindowMaximized);
    // The print dialog names its file after the document; the job is titled as the report.
    EXPECT_EQ(preview.printer().docName(), offered);
    EXPECT_EQ(preview.printer().copyCount(), 1);
    auto* fitWidth = preview.dialog().findChild<QAction*>("fitWidthAction");
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_TRUE(fitWidth->isChecked());
    ASSERT_NE(preview.savePdfAction(), nullptr);
    EXPECT_EQ(preview.savePdfAction()->text(), "Salvar PDF...");
    EXPECT_TRUE(preview.savePdfAction()->isEnabled());

    auto* widget = preview.dialog().findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), static_cast<int>(pageCount));

    const QString printed = dir_.filePath("impresso.pdf");
    preview.printer().setOutputFileName(printed);
    emit preview.dialog().paintRequested(&preview.printer());
    EXPECT_TRUE(run("pdfinfo", {printed}).contains(QRegularExpression(R"(Title:\s+Extratos\n)")));
    EXPECT_EQ(preview.printer().docName(), offered);
}

TEST_F(StatementOutput, PreviewMadeLargerAfterItOpensStillShowsThePagesTop) {
    const std::vector<StatementRow> rows = smallStatement();
    report::ReportPreview preview(form_.prepare(statementRows(rows)), QStringLiteral("extrato.pdf"), nullptr);
    auto* view = preview.dialog().findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QScrollBar* scroll = view->verticalScrollBar();
    preview.dialog().resize(800, 600);
    preview.dialog().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }));
    const int top = scroll->value();
    const int shorter = scroll->maximum();
    ASSERT_LT(top, shorter / 4);
    // As a window manager maximizes it: wider, so the page fitted to the width is taller.
    preview.dialog().resize(1366, 768);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > shorter + 200; }));
    EXPECT_LE(scroll->value(), top);
    preview.dialog().hide();
}

TEST_F(StatementOutput, PreviewOfAnEmptyListHasNothingToSave) {
    const std::vector<StatementRow> none;
    report::ReportPreview preview(form_.prepare(statementRows(none)), QStringLiteral("extrato.pdf"), nullptr);
    EXPECT_FALSE(preview.savePdfAction()->isEnabled());
    auto* widget = preview.dialog().findChild<QPrintPreviewWidget*>();
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 0);
}

}  // namespace
