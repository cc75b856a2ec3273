// The main window on other screens: the grid's titles and fixed widths scale like the controls,
// and the closed balances panel shows no part of a figure.
#include "scripted_dialogs.h"

#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "browser/statement_columns.h"
#include "scaling/resolution_scaling.h"
#include "window_controls.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

// The factor is the smaller ratio of the screen to the 800 x 600 design: 1920/800 is 2.4 and
// 1080/600 is 1.8, so the last case expects 1.8. Each case builds a new window, since scaling the
// same one again would multiply the factors.
TEST(MainWindowScaling, GridTitlesAndFixedColumnsFollowTheControlsFactor) {
    const struct {
        QSize screen;
        double factor;
    } cases[] = {{QSize(800, 600), 1.0}, {QSize(1024, 768), 1.28}, {QSize(1920, 1080), 1.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        browser::TFormPrincipal window;
        // Measured before scaling, as the base for the comparisons. QFontInfo gives the pixel size
        // in use even where a font was set in points.
        const int designedTitle =
            QFontInfo(control<QTableView>(window, "RxDBGrid1")->horizontalHeader()->font()).pixelSize();
        const int designedButton = QFontInfo(control<QPushButton>(window, "BtImportar")->font()).pixelSize();
        // The size must be set before ScaleToScreen(), which would otherwise work with another
        // screen than the one under test.
        control<scaling::TCoreRes>(window, "CoreRes1")->setScreenSize(c.screen);
        window.ScaleToScreen();

        EXPECT_NEAR(control<scaling::TCoreRes>(window, "CoreRes1")->Factor(), c.factor, 1e-9);
        // The column is 198 pixels wide in the design: 253.44 becomes 253 at 1.28, and 356.4
        // becomes 356 at 1.8.
        EXPECT_EQ(control<QTableView>(window, "RxDBGrid1")->columnWidth(browser::ColHistorico), qRound(198 * c.factor));
        // Titles and buttons grow by the same factor, within a pixel of rounding.
        const int title = QFontInfo(control<QTableView>(window, "RxDBGrid1")->horizontalHeader()->font()).pixelSize();
        const int button = QFontInfo(control<QPushButton>(window, "BtImportar")->font()).pixelSize();
        EXPECT_NEAR(title, designedTitle * c.factor, 1.0);
        EXPECT_NEAR(button, designedButton * c.factor, 1.0);
        // Every title is whole in its column.
        const QFontMetrics metrics(control<QTableView>(window, "RxDBGrid1")->horizontalHeader()->font());
        for (int i = 0; i < browser::ColumnCount; ++i)
            EXPECT_LE(metrics.horizontalAdvance(browser::statementColumns()[i].label),
                      control<QTableView>(window, "RxDBGrid1")->columnWidth(i))
                << i;
    }
}

// Both screens give the factor 1.28, as 768/600 is the smaller or equal ratio in each. The fixed
// columns are therefore equally wide, and the additional 342 pixels of the wider window must go to
// the Obs column.
TEST(MainWindowScaling, ObsTakesTheRoomTheOtherColumnsLeaveInTheWindow) {
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
        browser::TFormPrincipal window;
        control<scaling::TCoreRes>(window, "CoreRes1")->setScreenSize(screen);
        window.ScaleToScreen();
        window.resize(screen.width(), screen.height() - 40);
        window.show();
        const QTableView* grid = control<QTableView>(window, "RxDBGrid1");
        const QHeaderView* header = grid->horizontalHeader();
        const int obsLeft = header->sectionViewportPosition(browser::ColObs);
        // The right edge of the column meets the edge of the view exactly, so there is neither a
        // gap nor a part outside. The next check keeps the column wide enough for its title plus 8
        // pixels.
        EXPECT_EQ(obsLeft + header->sectionSize(browser::ColObs), grid->viewport()->width());
        EXPECT_GE(grid->viewport()->width() - obsLeft,
                  QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("Obs")) + 8);
        // The columns before it keep their widths.
        EXPECT_EQ(grid->columnWidth(browser::ColHistorico),
                  qRound(198 * control<scaling::TCoreRes>(window, "CoreRes1")->Factor()));
    }
}

// Sets the panel to its closed and then to its open height and looks at the same ten labels each
// time.
TEST(MainWindowScaling, TheClosedBalancesPanelShowsNoFigureTheOpenOneAll) {
    for (const QSize screen : {QSize(800, 600), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
        browser::TFormPrincipal window;
        control<scaling::TCoreRes>(window, "CoreRes1")->setScreenSize(screen);
        window.ScaleToScreen();
        window.show();
        QList<QLabel*> labels;
        for (const char* name : {"Label3", "LCredito", "Label4", "LDebito", "Label7", "LLiberado", "Label5",
                                 "LBloqueado", "Label8", "LSaldoTotal"})
            labels << control<browser::AlignedPanel>(window, "PSaldos")->findChild<QLabel*>(QLatin1String(name));
        // Stops the test if a name is not found in the panel, because the loops below use the
        // pointers without looking.
        ASSERT_FALSE(labels.contains(nullptr));

        control<browser::AlignedPanel>(window, "PSaldos")->setPanelHeight(window.balancesPanelHeight(false));
        // isVisible() stays true for a label merely cut off by its panel, so this demands that the
        // labels are really hidden. For the same reason the open panel below is also checked for
        // the labels' lower edges.
        for (const QLabel* label : labels) EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString();
        EXPECT_TRUE(control<QPushButton>(window, "BtSaldos")->isVisible());

        control<browser::AlignedPanel>(window, "PSaldos")->setPanelHeight(window.balancesPanelHeight(true));
        for (const QLabel* label : labels) {
            EXPECT_TRUE(label->isVisible()) << label->objectName().toStdString();
            EXPECT_LE(label->geometry().bottom(), control<browser::AlignedPanel>(window, "PSaldos")->height())
                << label->objectName().toStdString();
        }
        EXPECT_FALSE(control<QPushButton>(window, "Button1")->isVisible());
    }
}

// The answer to the input dialog is arranged before the click, since the click itself brings the
// dialog up. The scripted dialogs record the placeholder they were shown, which is compared
// afterwards.
TEST(MainWindowLook, TheProgressBarIsAnEmptyBoxAtRestAndTheDocumentSearchShowsItsPlaceholder) {
    testsupport::ScriptedDialogs dialogs;
    browser::TFormPrincipal window;
    EXPECT_FALSE(control<QProgressBar>(window, "P1")->isTextVisible());
    EXPECT_EQ(control<QProgressBar>(window, "P1")->value(), 0);

    dialogs.cancelInput();
    control<QToolButton>(window, "SpeedButton2")->click();
    EXPECT_EQ(dialogs.inputPlaceholders, QStringList({"Documento"}));
}

}  // namespace
