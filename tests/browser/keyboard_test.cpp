// The main window by keyboard and for screen readers: shortcuts named in the tooltips and working,
// captions as they were, accessible names, tab order from the top left, F5.
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/statement_columns.h"
#include "window_controls.h"

#include <QAbstractButton>
#include <QTableView>
#include <QTest>

using testsupport::control;
using testsupport::march;

namespace {

class KeyboardTest : public browsertest::StatementWindowTest {
protected:
    // Two entries in list order, CHEQUE second, so the F5 test can make a row other than the first
    // the current one.
    void SetUp() override {
        insert({{march(1), "1", "ABERTURA", 100}, {march(2), "2", "CHEQUE", 40, "D"}});
        openWindow(march(1), march(31));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTableView* grid() const { return control<QTableView>(*window, "RxDBGrid1"); }
};

TEST_F(KeyboardTest, ButtonsKeepTheirCaptionsAndNameTheirKeysInTheTooltip) {
    const struct {
        const char* name;
        const char* caption;
        const char* keys;
    } buttons[] = {
        {"BtImportar", "Importar", "Ctrl+I"}, {"SpeedButton2", "Localizar Documento na Lista", "Ctrl+F"},
        {"BtImprimir", "Imprimir", "Ctrl+P"}, {"Button2", "Localizar por Valor", "Ctrl+Shift+F"},
        {"BtExportar", "Exportar", "Ctrl+E"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        // Looked up by the common base class, so the check does not depend on which kind of button
        // each one is.
        const auto* button = control<QAbstractButton>(*window, b.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->shortcut(), QKeySequence(QString::fromLatin1(b.keys)));
        EXPECT_TRUE(button->toolTip().endsWith(QStringLiteral("(%1)").arg(QString::fromLatin1(b.keys))))
            << button->toolTip().toStdString();
    }
    // Pressed from the grid: the open dialog of the import comes.
    window->activateWindow();
    // Qt fires a window's shortcuts only while that window is active, so the key press has to wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // An empty name is what a cancelled dialog returns, so the import has no file to read. The
    // recorded filter is the sign that the dialog was asked for.
    dialogs.answerOpenFile(QString());
    QTest::keyClick(grid(), Qt::Key_I, Qt::ControlModifier);
    // A button's shortcut clicks it as the mouse would, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs.fileFilters.isEmpty(); }, 5000));
}

TEST_F(KeyboardTest, EveryControlHasAPortugueseNameAndTabGoesFromTheTopLeft) {
    // Left out are unnamed widgets, Qt's own inner ones (qt_) and those not shown. Widgets that
    // take no focus count only when their name begins with L, and of those the ones named Label
    // are skipped.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->isVisibleTo(window.get())) continue;
        if (widget->focusPolicy() == Qt::NoFocus && !name.startsWith(u'L')) continue;
        if (name.startsWith(QLatin1String("Label"))) continue;  // captions read as themselves
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name.toStdString();
    }
    const QStringList expected{"BtImportar", "Data1",     "Data2",      "CAgrupamento", "SpeedButton2", "RSituacao",
                               "TabConta",   "RxDBGrid1", "BtImprimir", "BtSaldos",     "Button2",      "BtExportar"};
    QStringList order;
    QWidget* widget = control<QWidget>(*window, "BtImportar");
    // The focus chain is a ring, so the walk needs a limit: a control missing from it gives a
    // short list and a failed comparison, not an endless loop. Widgets outside the expected names
    // are passed over, so only the relative order from BtImportar on is checked.
    for (int step = 0; step < 500 && order.size() < expected.size(); ++step, widget = widget->nextInFocusChain())
        if (expected.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order << widget->objectName();
    EXPECT_EQ(order, expected);
}

TEST_F(KeyboardTest, F5ShowsWhatOthersStoredAndKeepsTheCurrentEntry) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->visualRect(grid()->model()->index(1, 0)).center());
    // "AAA PRIMEIRO" sorts before ABERTURA on the same day, so the new entry takes row 0 and
    // pushes CHEQUE from row 1 to row 2. A refresh that kept only the row number would land on
    // ABERTURA.
    insert({{march(1), "3", "AAA PRIMEIRO", 5}});
    QTest::keyClick(grid(), Qt::Key_F5);
    EXPECT_EQ(listDocuments(), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("HISTORICO")).asString(),
              QStringLiteral("CHEQUE"));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
