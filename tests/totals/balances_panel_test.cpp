// The balances panel of the main window on an embedded database: the administrator-connection
// rule lets anyone in, so the login dialog is simply cancelled here.
#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "scaling/resolution_scaling.h"
#include "scripted_dialogs.h"
#include "statement_rows.h"
#include "temp_database.h"
#include "window_controls.h"

#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using testsupport::march;

// Credit, debit, blocked, released and total, the order in which labels() reads them.
const QStringList kInitialLabels{"0,00", "0,00", "0,00", "0,00", "0,00"};
// Released base -1234.50 on 10 March, nothing between it and the period of 11 to 20 March.
const QStringList kBaseOnlyLabels{"0,00", "0,00", "0,00", "-1.234,50", "-1.234,50"};

// Each test gets its own database and window. The tests call start() to connect and show the
// period, then click the button through clickWithCancelledLogin(), which also counts the dialogs.
class BalancesPanelTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests connect under names such as MARIA and LFZHWM, which reach the tables through
        // PUBLIC. Two tests later take one of these grants away to make a query fail.
        db.grantToPublic();
        totalstest::insertBalance(db, {0, -1234.5, march(10)});
        // Dated before the base of 10 March, so the base already holds it. Were it counted again,
        // the released balance would be -234,50 instead of -1.234,50.
        totalstest::insertEntries(db, {{march(5), "Depósito", 1000, "C"}});
    }

    // As start-up leaves the window, connected under `user` (the embedded engine checks no
    // password), showing 11 to 20 March.
    void start(const QString& user, const QString& password = QStringLiteral("segredo")) {
        start(window, user, password);
    }
    // Takes the window as an argument so that the scaling test can prepare one of its own first.
    // The accounts are filled before the filter runs, since the balances need a selected account
    // tab.
    void start(browser::TFormPrincipal& target, const QString& user,
               const QString& password = QStringLiteral("segredo")) {
        target.openDatabase(db.path(), user, password);
        target.closeBalances();
        target.FillAccounts();
        // Keeps the two setDate() calls from each running the filter; ApplyFilter() then runs once
        // with both dates in place.
        const QSignalBlocker quiet1(control<QDateEdit>(target, "Data1")), quiet2(control<QDateEdit>(target, "Data2"));
        control<QDateEdit>(target, "Data1")->setDate(march(11));
        control<QDateEdit>(target, "Data2")->setDate(march(20));
        target.ApplyFilter(QString());
    }

    // Queues the answer first, as click() returns only after the dialog is closed. The counter
    // shows that the dialog really came up, which a cancelled login would otherwise leave no sign
    // of.
    void clickWithCancelledLogin(browser::TFormPrincipal& target) {
        dialogs.answerModal([this](QDialog&) {
            ++loginsShown;
            return QDialog::Rejected;
        });
        control<QPushButton>(target, "BtSaldos")->click();
    }
    void clickWithCancelledLogin() { clickWithCancelledLogin(window); }

    QStringList labels() const {
        QStringList texts;
        for (const char* name : {"LCredito", "LDebito", "LBloqueado", "LLiberado", "LSaldoTotal"})
            texts << control<QLabel>(window, name)->text();
        return texts;
    }
    // Asks for both the height and the caption. A panel left half switched makes panelOpen() and
    // panelClosed() both false, so the tests name the state they expect instead of negating the
    // other. The heights are those of the unscaled window.
    bool panelOpen() const {
        return control<browser::AlignedPanel>(window, "PSaldos")->panelHeight() == 120 &&
               control<QPushButton>(window, "BtSaldos")->text() == QStringLiteral("Ocultar Saldos");
    }
    bool panelClosed() const {
        return control<browser::AlignedPanel>(window, "PSaldos")->panelHeight() == 45 &&
               control<QPushButton>(window, "BtSaldos")->text() == QStringLiteral("Visualizar Saldos");
    }

    // Members are destroyed in reverse order: the window goes first and gives up its connection
    // before the database is removed, while the scripted dialogs outlast both.
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDatabase db;
    browser::TFormPrincipal window;
    int loginsShown = 0;
};

// The name is in lower case here and in upper case in other tests; both must count as the
// administrator.
TEST_F(BalancesPanelTest, AnAdministratorConnectionOpensItForAnyoneAndAClickClosesIt) {
    start(QStringLiteral("lfzhwm"));
    clickWithCancelledLogin();
    EXPECT_EQ(loginsShown, 1);
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(labels(), kBaseOnlyLabels);

    // Closing asks nothing: an unexpected dialog would fail the test.
    control<QPushButton>(window, "BtSaldos")->click();
    EXPECT_TRUE(panelClosed());
    // Closing hides the panel but does not reset its figures.
    EXPECT_EQ(labels(), kBaseOnlyLabels);

    // Every opening asks again.
    clickWithCancelledLogin();
    EXPECT_EQ(loginsShown, 2);
    EXPECT_TRUE(panelOpen());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(BalancesPanelTest, ARefusedUserChangesNothingAndSeesNoMessage) {
    // The administrator's name in the password does not count: only the connection's user name.
    start(QStringLiteral("MARIA"), QStringLiteral("senha-lfzhwm"));
    clickWithCancelledLogin();
    EXPECT_EQ(loginsShown, 1);
    EXPECT_TRUE(panelClosed());
    EXPECT_EQ(labels(), kInitialLabels);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The first entry arrives while the panel is open and must show; the second arrives after closing
// and must not.
TEST_F(BalancesPanelTest, TheFiguresFollowTheListOnlyWhileOpen) {
    start(QStringLiteral("LFZHWM"));
    clickWithCancelledLogin();
    totalstest::insertEntries(db, {{march(15), "Depósito", 2000.25, "C"}});
    window.ApplyFilter(QString());
    // The credit of 2000.25 raises the released balance from -1234.50 to 765.75. With nothing
    // blocked, the total is the same.
    EXPECT_EQ(labels(), (QStringList{"2.000,25", "0,00", "0,00", "765,75", "765,75"}));

    control<QPushButton>(window, "BtSaldos")->click();
    totalstest::insertEntries(db, {{march(16), "Cheque", 100, "D"}});
    window.ApplyFilter(QString());
    // Had the closed panel been recalculated, the cheque would show as a debit of 100,00 and bring
    // the released balance down to 665,75.
    EXPECT_EQ(labels(), (QStringList{"2.000,25", "0,00", "0,00", "765,75", "765,75"}));
}

// The panel is opened and closed once beforehand so that the labels hold figures other than the
// initial zeros. The entry added afterwards would change the credit to 2.000,25, so unchanged
// labels prove that a failed calculation writes none of its results.
TEST_F(BalancesPanelTest, AFailingQueryKeepsTheLabelsAndTheClosedPanel) {
    start(QStringLiteral("LFZHWM"));
    clickWithCancelledLogin();
    control<QPushButton>(window, "BtSaldos")->click();
    db.exec(QStringLiteral("REVOKE SELECT ON EXTRATO_SALDOS FROM PUBLIC"));
    totalstest::insertEntries(db, {{march(15), "Depósito", 2000.25, "C"}});

    clickWithCancelledLogin();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("EXTRATO_SALDOS")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(panelClosed());
    EXPECT_EQ(labels(), kBaseOnlyLabels);
}

// Unlike a failed opening, a failed refresh leaves the panel open, still with the last good
// figures.
TEST_F(BalancesPanelTest, AFailingRefreshWhileOpenKeepsTheLabels) {
    start(QStringLiteral("LFZHWM"));
    clickWithCancelledLogin();
    db.exec(QStringLiteral("REVOKE SELECT ON EXTRATO_SALDOS FROM PUBLIC"));
    totalstest::insertEntries(db, {{march(15), "Depósito", 2000.25, "C"}});
    // A date change runs the filter as a handler, so the failure reaches the exception handler.
    control<QDateEdit>(window, "Data2")->setDate(march(21));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(labels(), kBaseOnlyLabels);
    EXPECT_TRUE(panelOpen());
}

// Connects without start(), because FillAccounts() would create the account tab that has to be
// absent. The height it would have set through closeBalances() is therefore given by hand.
TEST_F(BalancesPanelTest, WithoutAnAccountTabTheOpeningFailsAndThePanelStaysClosed) {
    window.openDatabase(db.path(), QStringLiteral("LFZHWM"), QStringLiteral("segredo"));
    control<browser::AlignedPanel>(window, "PSaldos")->setPanelHeight(45);
    ASSERT_EQ(control<QTabBar>(window, "TabConta")->count(), 0);
    clickWithCancelledLogin();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(panelClosed());
    EXPECT_EQ(labels(), kInitialLabels);
}

// The heights of the 800 x 600 layout hold where the controls scaled to the screen fit them; on a larger screen
// the panel grows so that the buttons still fit it closed, and every figure open.
TEST_F(BalancesPanelTest, ItGrowsOnlyWhereTheScaledControlsWouldNotFit) {
    // At 1024 x 768 the scaled controls still fit the 45 and 120 of the base layout; at 1920 x
    // 1080 they need 58 and 163.
    const struct {
        QSize screen;
        int closed;
        int open;
    } cases[] = {{{800, 600}, 45, 120}, {{1024, 768}, 45, 120}, {{1920, 1080}, 58, 163}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        browser::TFormPrincipal scaled;
        // The screen size must be known before ScaleToScreen() uses it, and the scaling done
        // before start(), whose closeBalances() sets the closed height checked below.
        control<scaling::TCoreRes>(scaled, "CoreRes1")->setScreenSize(c.screen);
        scaled.ScaleToScreen();
        start(scaled, QStringLiteral("lfzhwm"));
        EXPECT_EQ(control<browser::AlignedPanel>(scaled, "PSaldos")->panelHeight(), c.closed);
        EXPECT_FALSE(scaled.balancesOpen());
        for (const char* name : {"BtImprimir", "BtSaldos", "Button2"})
            EXPECT_LE(control<QPushButton>(scaled, name)->geometry().bottom(), c.closed) << name;

        clickWithCancelledLogin(scaled);
        EXPECT_EQ(control<browser::AlignedPanel>(scaled, "PSaldos")->panelHeight(), c.open);
        EXPECT_TRUE(scaled.balancesOpen());
        // findChildren() searches at every depth, so labels nested in other widgets of the panel
        // are checked too.
        for (const QLabel* label : control<browser::AlignedPanel>(scaled, "PSaldos")->findChildren<QLabel*>())
            EXPECT_LE(label->geometry().bottom(), c.open) << label->objectName().toStdString();

        // Closing must return to the scaled closed height, not to the fixed 45.
        control<QPushButton>(scaled, "BtSaldos")->click();
        EXPECT_EQ(control<browser::AlignedPanel>(scaled, "PSaldos")->panelHeight(), c.closed);
    }
}

}  // namespace
