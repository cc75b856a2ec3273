// "Imprimir" from the window: the preview of the list as it stands, saved as PDF from there.
#include "statement_window.h"

#include "browser/aligned_panel.h"
#include "firebird/query.h"
#include "window_controls.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using testsupport::control;

namespace browsertest {
namespace {

QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

class PrintFromWindow : public StatementWindowTest {
protected:
    // Presses "Imprimir", saves the preview's pages as PDF and closes the preview.
    QString printToPdf() {
        const QString path = dir.filePath(QStringLiteral("extrato.pdf"));
        dialogs.answerSaveFile(path);
        QPointer<QDialog> shown;
        dialogs.answerModal([&shown](QDialog& dialog) {
            shown = &dialog;
            EXPECT_EQ(dialog.objectName(), "ReportPreview");
            EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
            QAction* save = nullptr;
            for (QAction* action : dialog.findChildren<QAction*>())
                if (action->text().startsWith(QStringLiteral("Salvar PDF"))) save = action;
            EXPECT_NE(save, nullptr);
            if (save) save->trigger();
            return int(QDialog::Rejected);
        });
        control<QPushButton>(*window, "BtImprimir")->click();
        // Closed, the preview is gone with its pages.
        EXPECT_TRUE(shown.isNull());
        return pdfText(path);
    }
    QTemporaryDir dir;
};

TEST_F(PrintFromWindow, PanelClosedPrintsEntriesWithoutSubtotalsOrSummary) {
    const QDate day(2026, 3, 2);
    insert({{day, QStringLiteral("00000000000000111"), QStringLiteral("CHEQUE"), 30, QStringLiteral("D")},
            {day, QStringLiteral("00000000000000222"), QStringLiteral("DEPOSITO"), 100, QStringLiteral("C")}});
    openWindow(day, day.addDays(1));

    const QString text = printToPdf();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(text.contains(QStringLiteral("EXTRATO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Conta: 0001 - 12345-6")));
    EXPECT_TRUE(text.contains(QStringLiteral("De: 02/03/2026 até 03/03/2026")));
    EXPECT_EQ(dialogs.suggestedSaveNames, QStringList({"extrato-0001-12345-6-2026-03-02-2026-03-03.pdf"}));
    EXPECT_TRUE(text.contains(QStringLiteral("00000000000000111")));
    EXPECT_TRUE(text.contains(QStringLiteral("DEPOSITO")));
    EXPECT_FALSE(text.contains(QStringLiteral("SUB-TOTAL:")));
    EXPECT_FALSE(text.contains(QStringLiteral("TOTAL DO CRÉDITO")));
    // Printing does not move the list.
    EXPECT_EQ(currentRow(), 0);
}

TEST_F(PrintFromWindow, PanelOpenAddsTheDailySubtotalAndThePanelsFigures) {
    const QDate day(2026, 3, 2);
    insert({{day, QStringLiteral("1"), QStringLiteral("CHEQUE"), 30, QStringLiteral("D")},
            {day, QStringLiteral("2"), QStringLiteral("DEPOSITO"), 100, QStringLiteral("C")},
            {day, QStringLiteral("3"), QStringLiteral("DEPOSITO BLOQUEADO"), 50, QStringLiteral("*")}});
    openWindow(day, day);
    // The panel as an entitled user left it: the report copies what the labels show.
    control<browser::AlignedPanel>(*window, "PSaldos")->setPanelHeight(120);
    control<QLabel>(*window, "LCredito")->setText(QStringLiteral("9.876,54"));
    control<QLabel>(*window, "LDebito")->setText(QStringLiteral("30,00"));
    control<QLabel>(*window, "LBloqueado")->setText(QStringLiteral("-1.234,50"));

    const QString text = printToPdf();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("SUB-TOTAL:\\s+120,00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL DO CRÉDITO :\\s*9.876,54"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL DO DÉBITO :\\s*30,00"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL BLOQUEADO :\\s*-1.234,50"))));
}

// Rows the read-ahead has not brought yet are read first, with the window's bar and Parar: a stop
// opens no preview (a report cut short would be wrong) and leaves the window as it was.
TEST_F(PrintFromWindow, StoppingTheReadingOfTheRestOpensNoPreview) {
    insertNumberedEntries(60000);
    openWindow(QDate(2024, 3, 1), QDate(2026, 12, 31));
    auto* list = control<fb::Query>(*window, "Qry_Extratos");
    ASSERT_FALSE(list->allFetched());
    bool barShown = false;
    pressStopWhenTheWindowFirstAnswers(barShown);
    control<QPushButton>(*window, "BtImprimir")->click();
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(list->allFetched());
    EXPECT_TRUE(control<QPushButton>(*window, "BtParar")->isHidden());
    EXPECT_FALSE(control<QPushButton>(*window, "BtImportar")->isHidden());
    EXPECT_EQ(currentRow(), 0);
}

}  // namespace
}  // namespace browsertest
