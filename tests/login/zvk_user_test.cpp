// The login component: its dialog, what it keeps between calls, and what it hands back.
#include "login/zvk_user.h"
#include "window_controls.h"

#include "firebird/database.h"
#include "login/login_dialog.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using login::TFormLogin;
using login::TZVKUser;
using testsupport::TestServer;

TEST(ZVKUser, StartsWithTheLoginCaptionAndNoTexts) {
    TZVKUser user;
    // Read through Qt's property system, so the name "Titulo" itself is checked: an undeclared
    // property would give an empty text.
    EXPECT_EQ(user.property("Titulo").toString(), QStringLiteral("Login"));
    EXPECT_TRUE(user.property("Usuario").toString().isEmpty());
    EXPECT_TRUE(user.property("Senha").toString().isEmpty());
    EXPECT_EQ(user.dataBase(), nullptr);
}

bool anyLoginDialogLeft() {
    // allWidgets() also lists hidden widgets and those without a parent, so a dialog that was
    // closed but never deleted is still found.
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<TFormLogin*>(widget)) return true;
    return false;
}

// Describes one call of Execute: what the component holds before it, what the user does in the
// dialog, and what must be left afterwards.
struct ExecuteCase {
    const char* name;
    const char* prefilled;  // Usuario before the call
    const char* typedUser;  // nullptr: the pre-filled name stays
    const char* account;    // whose password is typed; nullptr: a wrong one
    bool confirm;
    bool expected;
    const char* first;
    const char* middle;
    const char* last;
    const char* usuarioAfter;
};

// The typed name is kept once the dialog is confirmed, even if the login is then refused, and in
// the case it was typed: "Gerente10" stays so although the account is GERENTE10. Cancelling leaves
// the earlier name in place.
const ExecuteCase kCases[] = {
    {"Cancel", "anterior", "GERENTE10", "GERENTE10", false, false, "", "", "", "anterior"},
    {"WrongPassword", "anterior", "GERENTE10", nullptr, true, false, "", "", "", "GERENTE10"},
    {"Manager", "anterior", "Gerente10", "GERENTE10", true, true, "GERENTE", "10", "SILVA", "Gerente10"},
    {"PreFilledName", "maria", nullptr, "MARIA", true, true, "MARIA", "CLARA", "DOS ANJOS", "maria"},
};

class ZVKUserExecute : public testing::Test {
protected:
    // Only the database name is set. The tests neither open this object nor give it credentials;
    // those come from the dialog.
    void SetUp() override { database.setDatabaseName(db.connectionString()); }

    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDatabase db{TestServer::createDatabase()};
    // Declared after db and so destroyed before it, while the temporary database still exists.
    fb::Database database;
};

TEST_F(ZVKUserExecute, ShowsTheDialogAndReturnsTheRecordsNames) {
    for (const ExecuteCase& c : kCases) {
        // A new component for each case, because it keeps the user name from one call to the next.
        TZVKUser user;
        user.setDataBase(&database);
        user.setUsuario(QString::fromLatin1(c.prefilled));
        user.setTitulo(QStringLiteral("Entrada"));
        const QString typedPassword =
            c.account ? TestServer::password(QString::fromLatin1(c.account)) : QStringLiteral("errada");
        // The answer runs inside Execute, in place of a person at the dialog, and its return value
        // becomes the dialog's result. The locals it captures by reference are therefore still
        // alive when it is called.
        dialogs.answerModal([&](QDialog& shown) {
            // The cast is unchecked and relies on the login dialog being the only modal dialog
            // that Execute shows.
            auto& dialog = static_cast<TFormLogin&>(shown);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Entrada")) << c.name;
            EXPECT_EQ(control<QLineEdit>(dialog, "EUsuario")->text(), QString::fromLatin1(c.prefilled)) << c.name;
            EXPECT_TRUE(control<QLineEdit>(dialog, "ESenha")->text().isEmpty()) << c.name;
            if (c.typedUser) control<QLineEdit>(dialog, "EUsuario")->setText(QString::fromLatin1(c.typedUser));
            control<QLineEdit>(dialog, "ESenha")->setText(typedPassword);
            return c.confirm ? QDialog::Accepted : QDialog::Rejected;
        });
        // The outputs start as "x" so that a call which left them alone would be noticed. Execute
        // empties them on a cancel or a refusal, whereas ValidateLogin keeps the caller's values
        // when it fails.
        QString first = QStringLiteral("x"), middle = QStringLiteral("x"), last = QStringLiteral("x");
        EXPECT_EQ(user.Execute(first, middle, last), c.expected) << c.name;
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.name;
        EXPECT_EQ(middle, QString::fromLatin1(c.middle)) << c.name;
        EXPECT_EQ(last, QString::fromLatin1(c.last)) << c.name;
        EXPECT_EQ(user.usuario(), QString::fromLatin1(c.usuarioAfter)) << c.name;
        EXPECT_TRUE(user.senha().isEmpty()) << c.name << ": the typed password is not kept";
        // A cancelled dialog must stay silent; only a login that was confirmed and then refused
        // shows a message.
        const bool refusedAfterConfirm = c.confirm && !c.expected;
        // An ASSERT, since the text of the first message is read below and the list must not be
        // empty then.
        ASSERT_EQ(dialogs.messages.size(), refusedAfterConfirm ? 1u : 0u) << c.name;
        if (refusedAfterConfirm) {
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Não foi possível conectar"));
        }
        // The scripted dialogs are shared by the whole loop, so a message left here would spoil
        // the count of the next case.
        dialogs.messages.clear();
        EXPECT_FALSE(anyLoginDialogLeft()) << c.name;
    }
}

// A password set by the caller beforehand is put into the field and is still there after the
// login, unlike one that was only typed, which the component does not keep.
TEST_F(ZVKUserExecute, PreFillsThePasswordItWasGiven) {
    TZVKUser user;
    user.setDataBase(&database);
    user.setUsuario(QStringLiteral("SEMNOME"));
    user.setSenha(TestServer::password(QStringLiteral("SEMNOME")));
    dialogs.answerModal([&](QDialog& shown) {
        EXPECT_EQ(control<QLineEdit>(static_cast<TFormLogin&>(shown), "ESenha")->text(), user.senha());
        return QDialog::Accepted;
    });
    QString first = QStringLiteral("x"), middle = QStringLiteral("x"), last = QStringLiteral("x");
    EXPECT_TRUE(user.Execute(first, middle, last));
    // The record of this user has empty names, so empty outputs go together with a successful
    // login here and cannot be taken as a sign of failure.
    EXPECT_TRUE(first.isEmpty() && middle.isEmpty() && last.isEmpty());
    EXPECT_EQ(user.senha(), TestServer::password(QStringLiteral("SEMNOME")));
}

// What the password field held is overwritten where it lay, not only dropped: a copy that shares
// the field's characters reads zeros afterwards.
TEST_F(ZVKUserExecute, TheTypedPasswordIsWipedAfterTheLogin) {
    // Both outcomes are tried, because the wipe must happen whether the server accepts the
    // password or not.
    const struct {
        const char* name;
        QString password;
        bool valid;
    } cases[] = {
        {"refused", QStringLiteral("Errada-123"), false},
        {"accepted", TestServer::password(QStringLiteral("GERENTE10")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZVKUser user;
        user.setDataBase(&database);
        QString held;
        dialogs.answerModal([&](QDialog& shown) {
            auto& dialog = static_cast<TFormLogin&>(shown);
            dialog.show();
            QTest::keyClicks(control<QLineEdit>(dialog, "EUsuario"), QStringLiteral("GERENTE10"));
            QTest::keyClick(control<QLineEdit>(dialog, "EUsuario"), Qt::Key_Return);
            QTest::keyClicks(control<QLineEdit>(dialog, "ESenha"), c.password);
            // Taken before Enter, while the field still holds the password. QString copies share
            // their characters until one of them is written to, so held must not be changed, or it
            // would get a buffer of its own and miss the wipe.
            held = control<QLineEdit>(dialog, "ESenha")->text();
            QTest::keyClick(control<QLineEdit>(dialog, "ESenha"), Qt::Key_Return);
            // Enter in the password field has already closed the dialog, so its own result is
            // passed on instead of a fixed answer.
            return dialog.result();
        });
        QString first, middle, last;
        EXPECT_EQ(user.Execute(first, middle, last), c.valid);
        // The length must be unchanged: the characters are overwritten in place, and an empty text
        // would mean that nothing had been captured.
        ASSERT_EQ(held.size(), c.password.size());
        // Writing to a shared QString in the usual way detaches it first and would leave this copy
        // readable. Zeros here mean that the shared characters themselves were overwritten.
        EXPECT_EQ(held, QString(c.password.size(), QChar(u'\0')));
        dialogs.messages.clear();
    }
}

}  // namespace
