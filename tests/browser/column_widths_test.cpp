// The column widths the clerk sets by dragging a title's border: kept per user in the layout's
// units, given back to his next window under its own screen's scaling, never those set by code.
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/statement_columns.h"
#include "scaling/resolution_scaling.h"
#include "window_controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using testsupport::control;
using testsupport::march;

namespace {

const QString kHistoricoKey = QStringLiteral("grade/larguras/HISTORICO");

QTableView* gridOf(browser::TFormPrincipal& window) { return control<QTableView>(window, "RxDBGrid1"); }

// As start-up scales a window: on a screen of `size`.
void scaleTo(browser::TFormPrincipal& window, QSize size) {
    control<scaling::TCoreRes>(window, "CoreRes1")->setScreenSize(size);
    window.ScaleToScreen();
}

class ColumnWidthsTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        // This process's settings alone: the window tests running beside it keep the layout's widths.
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        insert({{march(1), "1", "ABERTURA", 100}, {march(2), "2", "CHEQUE", 40, "D"}});
    }

    void openScaledWindow(QSize screen) {
        openWindow(march(1), march(31));
        scaleTo(*window, screen);
        window->resize(screen.width(), screen.height() - 68);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QHeaderView* titles() const { return gridOf(*window)->horizontalHeader(); }

    // Presses on the right border of `column`'s title, moves `by` pixels and lets go, as the mouse does.
    void dragBorder(int column, int by) {
        QWidget* viewport = titles()->viewport();
        const QPoint border(titles()->sectionViewportPosition(column) + titles()->sectionSize(column) - 1,
                            titles()->height() / 2);
        const QPoint end = border + QPoint(by, 0);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons down) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, down, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, border, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, border + QPoint(by / 2, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    }

    static QSettings settings() { return QSettings(QStringLiteral("extratos"), QStringLiteral("extratos")); }

    QTemporaryDir settingsDir;
};

TEST_F(ColumnWidthsTest, ADraggedWidthIsKeptInLayoutUnitsAndOpensTheNextWindowsScaledToTheirScreens) {
    // Dragged on a 1024 x 768 screen (factor 1.28): Histórico from 253 to 317 pixels.
    openScaledWindow(QSize(1024, 768));
    ASSERT_EQ(gridOf(*window)->columnWidth(browser::ColHistorico), 253);
    dragBorder(browser::ColHistorico, 64);
    ASSERT_EQ(gridOf(*window)->columnWidth(browser::ColHistorico), 317);

    // Only the dragged column is kept: not Obs, which stretched with it, nor the widths of the layout.
    EXPECT_EQ(settings().allKeys(), QStringList{kHistoricoKey});
    EXPECT_DOUBLE_EQ(settings().value(kHistoricoKey).toDouble(), 317 / 1.28);

    const struct {
        QSize screen;
        int width;
    } next[] = {{QSize(800, 600), 248}, {QSize(1280, 1024), 396}, {QSize(640, 480), 198}};
    for (const auto& c : next) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        browser::TFormPrincipal other;
        scaleTo(other, c.screen);
        EXPECT_EQ(gridOf(other)->columnWidth(browser::ColHistorico), c.width);
    }
}

TEST_F(ColumnWidthsTest, WidthsSetByCodeOrAClickOnATitleAreNotKept) {
    // The scaling, a resized window (Obs stretches), a click that sorts.
    openScaledWindow(QSize(1280, 1024));
    window->resize(700, 500);
    const QPoint middle(titles()->sectionViewportPosition(browser::ColValor) + 10, titles()->height() / 2);
    QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {}, middle);
    ASSERT_TRUE(titles()->isSortIndicatorShown());
    EXPECT_EQ(settings().allKeys(), QStringList{});
}

TEST_F(ColumnWidthsTest, AnAbsurdKeptWidthIsIgnored) {
    // The offscreen screen is 800 pixels wide.
    for (const QVariant& kept : {QVariant(0), QVariant(-40), QVariant(801), QVariant(5000.5), QVariant("larga")}) {
        SCOPED_TRACE(kept.toString().toStdString());
        settings().setValue(kHistoricoKey, kept);
        browser::TFormPrincipal other;
        scaleTo(other, QSize(800, 600));
        EXPECT_EQ(gridOf(other)->columnWidth(browser::ColHistorico), 198);
    }
}

}  // namespace
