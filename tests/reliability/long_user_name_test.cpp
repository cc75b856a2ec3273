// User names the server cannot hold are refused before anything is sent, at start-up and in the
// balances login: a Firebird 3 server that receives one ends with an assertion, for every clerk.
// On a server of the test's own, which must still answer at the end.
#include "private_server.h"
#include "qstring_printer.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include "browser/main_window.h"
#include "firebird/database.h"
#include "login/login_dialog.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

const QString kLimited = QStringLiteral("Módulo iniciando com recursos limitados.\n");
const QString kTooLong = QStringLiteral("O nome de usuário tem no máximo 31 caracteres.");
const QString kAccents = QStringLiteral("\nCada letra acentuada conta como duas.");
const QString kPassword = QStringLiteral("Senha-longa-1");

QString repeated(const QString& text, int times) { return text.repeated(times); }

TEST(LongUserName, IsRefusedBeforeConnectingAndTheServerStillAnswers) {
    PrivateServer server;
    const std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    // The longest name the server holds: 31 bytes of UTF-8, 16 letters.
    const QString longest = repeated(QStringLiteral("Ã"), 15) + u'A';
    db->exec(QStringLiteral("CREATE USER \"%1\" PASSWORD '%2'").arg(longest, kPassword));
    testsupport::ScriptedDialogs dialogs;
    QWidget host;

    const struct {
        const char* name;
        QString user;
        QString shown;  // empty: connects
    } starts[] = {
        {"32 letters", repeated(QStringLiteral("A"), 32), kLimited + kTooLong},
        {"16 accented letters, 32 bytes", repeated(QStringLiteral("Ã"), 16), kLimited + kTooLong + kAccents},
        {"over 255 bytes", repeated(QStringLiteral("Ç"), 200), kLimited + kTooLong},
        {"31 bytes", longest, {}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        dialogs.messages.clear();
        QPointer<browser::TFormPrincipal> window = module::openModuleWindow(
            {QStringLiteral("Extratos"), &host, 1, server.connectionString(*db), start.user, kPassword});
        EXPECT_EQ(testsupport::windowDatabase(*window).connected(), start.shown.isEmpty());
        EXPECT_EQ(dialogs.messageTexts(), start.shown.isEmpty() ? QStringList() : QStringList{start.shown});
        delete window.data();
    }

    // The login field takes 31 characters; a name within them that needs more bytes is refused
    // with the same words.
    browser::TFormPrincipal window;
    window.openDatabase(server.connectionString(*db), QStringLiteral("MARIA"),
                        server.password(QStringLiteral("MARIA")));
    const struct {
        const char* name;
        QString typed;
        QString inField;
        QString shown;
    } logins[] = {
        {"32 letters", repeated(QStringLiteral("G"), 32), repeated(QStringLiteral("G"), 31),
         QStringLiteral("Não foi possível conectar")},
        {"16 accented letters", repeated(QStringLiteral("Ã"), 16), repeated(QStringLiteral("Ã"), 16),
         kTooLong + kAccents},
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(login.name);
        dialogs.messages.clear();
        QString inField;
        dialogs.answerModal([&](QDialog& shown) {
            auto& dialog = dynamic_cast<login::TFormLogin&>(shown);
            control<QLineEdit>(dialog, "EUsuario")->setText(login.typed);
            inField = control<QLineEdit>(dialog, "EUsuario")->text();
            control<QLineEdit>(dialog, "ESenha")->setText(kPassword);
            return int(QDialog::Accepted);
        });
        control<QPushButton>(window, "BtSaldos")->click();
        EXPECT_EQ(inField, login.inField);
        EXPECT_EQ(dialogs.messageTexts(), QStringList{login.shown});
        EXPECT_FALSE(window.balancesOpen());
    }

    fb::Database after;
    EXPECT_NO_THROW(server.connect(after, *db, QStringLiteral("GERENTE10")));
    EXPECT_TRUE(after.connected());
}

}  // namespace
}  // namespace reliability
