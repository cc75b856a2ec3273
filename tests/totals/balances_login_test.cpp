// Opening the balances panel behind a real login on the private server: the names the login
// returns decide, while the module itself is connected as an ordinary user.
#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "login/login_dialog.h"
#include "login/zvk_user.h"
#include "scripted_dialogs.h"
#include "statement_rows.h"
#include "temp_database.h"
#include "test_server.h"
#include "window_controls.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using testsupport::TestServer;

using testsupport::march;

// One login attempt. The typed name and the account whose password is used are kept apart, so that
// a valid name can be paired with a wrong password.
struct LoginCase {
    const char* name;
    const char* typedUser;
    const char* account;  // whose password is typed; nullptr: a wrong one
    bool opens;
    const char* message;  // part of the one message shown; nullptr: none
};

// Levels 10 and 9 stand on either side of the limit. Missing rights alone are refused without a
// message; a level that is no number and a failed connection each show one.
const LoginCase kCases[] = {
    {"ManagerLevel10", "GERENTE10", "GERENTE10", true, nullptr},
    {"ManagerLevel9", "GERENTE9", "GERENTE9", false, nullptr},
    {"OrdinaryUser", "MARIA", "MARIA", false, nullptr},
    {"ManagerWithoutNumericLevel", "GERENTEX", "GERENTEX", false, "\"X\""},
    {"FailedLogin", "GERENTE10", nullptr, false, "Não foi possível conectar"},
};

// Each case builds a new window, so its labels start at 0,00 and its panel closed whatever the
// case before did. The database is shared, as the cases only read it.
TEST(BalancesLogin, OnlyAnEntitledLoginOpensThePanel) {
    const testsupport::TempDatabase db = TestServer::createDatabase();
    db.grantToPublic();
    // Blocked 10 and released 20 on 10 March, with a credit of 1234567.50 two days later. An
    // opened panel must therefore show a total of 10 + 20 + 1234567.50 = 1234597.50.
    totalstest::insertBalance(db, {10, 20, march(10)});
    totalstest::insertEntries(db, {{march(12), "Depósito", 1234567.5, "C"}});

    for (const LoginCase& c : kCases) {
        testsupport::ScriptedDialogs dialogs;
        browser::TFormPrincipal window;
        ASSERT_EQ(control<login::TZVKUser>(window, "ZVKUser1")->objectName(), QStringLiteral("ZVKUser1"));
        ASSERT_EQ(control<login::TZVKUser>(window, "ZVKUser1")->dataBase(), &testsupport::windowDatabase(window));
        // The module connects as MARIA in every case, so a difference in the outcome can only come
        // from what is typed into the login dialog.
        window.openDatabase(db.connectionString(), QStringLiteral("MARIA"),
                            TestServer::password(QStringLiteral("MARIA")));
        // Puts the panel at its closed height by hand, since this test does not call
        // closeBalances(). The refused cases expect to find the same 45 afterwards.
        control<browser::AlignedPanel>(window, "PSaldos")->setPanelHeight(45);
        window.FillAccounts();
        {
            // A date change would run the filter by itself, the first time with only one of the
            // two dates set. With the signals blocked, the filter runs once, below, on the whole
            // period.
            const QSignalBlocker quiet1(control<QDateEdit>(window, "Data1")),
                quiet2(control<QDateEdit>(window, "Data2"));
            control<QDateEdit>(window, "Data1")->setDate(march(11));
            control<QDateEdit>(window, "Data2")->setDate(march(20));
        }
        window.ApplyFilter(QString());

        const QString password =
            c.account ? TestServer::password(QString::fromLatin1(c.account)) : QStringLiteral("errada");
        // The answer has to be in place before the click, because the modal dialog holds up
        // click() until it is closed.
        dialogs.answerModal([&](QDialog& shown) {
            // The cast is unchecked and relies on the login being the first dialog the click
            // brings up; the title is compared next.
            auto& login = static_cast<login::TFormLogin&>(shown);
            EXPECT_EQ(login.windowTitle(), QStringLiteral("Login")) << c.name;
            control<QLineEdit>(login, "EUsuario")->setText(QString::fromLatin1(c.typedUser));
            control<QLineEdit>(login, "ESenha")->setText(password);
            return QDialog::Accepted;
        });
        control<QPushButton>(window, "BtSaldos")->click();

        // Height, caption and figures are checked together, so a refusal that had changed just one
        // of them would still be noticed.
        EXPECT_EQ(control<browser::AlignedPanel>(window, "PSaldos")->panelHeight(), c.opens ? 120 : 45) << c.name;
        EXPECT_EQ(control<QPushButton>(window, "BtSaldos")->text(),
                  c.opens ? QStringLiteral("Ocultar Saldos") : QStringLiteral("Visualizar Saldos"))
            << c.name;
        EXPECT_EQ(control<QLabel>(window, "LCredito")->text(),
                  c.opens ? QStringLiteral("1.234.567,50") : QStringLiteral("0,00"))
            << c.name;
        EXPECT_EQ(control<QLabel>(window, "LSaldoTotal")->text(),
                  c.opens ? QStringLiteral("1.234.597,50") : QStringLiteral("0,00"))
            << c.name;
        if (c.message) {
            // An ASSERT, not an EXPECT: the next line reads messages[0], which does not exist when
            // the list is empty.
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
            EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromUtf8(c.message)))
                << c.name << ": " << dialogs.messages[0].text.toStdString();
        } else {
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        }
        // The login remembers the name typed.
        EXPECT_EQ(control<login::TZVKUser>(window, "ZVKUser1")->usuario(), QString::fromLatin1(c.typedUser)) << c.name;
    }
}

}  // namespace
