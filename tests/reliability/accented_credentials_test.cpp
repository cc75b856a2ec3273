// A password with accented letters connects at start-up and opens the balances through the login
// dialog, on a server of the test's own; the same password with other letters does not.
#include "private_server.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include "browser/main_window.h"
#include "firebird/database.h"
#include "login/login_dialog.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

// Opens the module window with an accented password, then presses the balances button once with a
// wrong password and once with the right one. Both paths, the start-up connection and the login
// dialog, must hand the server the same characters. The user name is plain ASCII, so only the
// password puts the encoding to the test.
const QString kPassword = QStringLiteral("Coração1");

TEST(AccentedCredentials, ConnectAtStartUpAndInTheBalancesLogin) {
    // The record names the user a manager (GERENTE), which opening the balances also takes; a
    // refusal below therefore comes from the password.
    PrivateServer server({{QStringLiteral("CORACAO"), kPassword, QStringLiteral("GERENTE 10 COSTA")}});
    const std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    // One credit of 250 dated today gives the credit label a figure to show once the balances
    // open.
    db->exec(
        QStringLiteral("INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (CURRENT_DATE, '0000', '1', 'DEPOSITO', 250, 'C', 'NÃO', '0001', '12345-6')"));
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    QPointer<browser::TFormPrincipal> window = module::openModuleWindow(
        {QStringLiteral("Extratos"), &host, 1, server.connectionString(*db), QStringLiteral("CORACAO"), kPassword});
    EXPECT_TRUE(testsupport::windowDatabase(*window).connected());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // The wrong password comes first: after a successful login the panel is open, and another
    // press would close it instead of asking again.
    const struct {
        QString password;
        bool opens;
    } attempts[] = {{QStringLiteral("Coracao1"), false}, {kPassword, true}};
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.password.toStdString());
        dialogs.messages.clear();
        // The answer is set before the click, because the click itself runs the modal dialog.
        dialogs.answerModal([&](QDialog& shown) {
            auto& login = dynamic_cast<login::TFormLogin&>(shown);
            control<QLineEdit>(login, "EUsuario")->setText(QStringLiteral("CORACAO"));
            control<QLineEdit>(login, "ESenha")->setText(attempt.password);
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*window, "BtSaldos")->click();
        EXPECT_EQ(window->balancesOpen(), attempt.opens);
        EXPECT_EQ(control<QLabel>(*window, "LCredito")->text(),
                  attempt.opens ? QStringLiteral("250,00") : QStringLiteral("0,00"));
        EXPECT_EQ(dialogs.messages.size(), attempt.opens ? 0u : 1u) << dialogs.messageTexts().join(u'|').toStdString();
    }
    // QPointer does not own the window, so it is deleted here, while the database and server it
    // uses still exist.
    delete window.data();
}

}  // namespace
}  // namespace reliability
