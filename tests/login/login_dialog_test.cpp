// The login dialog's controls and its Enter key: next field, then the focused button.
#include "login/login_dialog.h"
#include "window_controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using login::TFormLogin;

// The name is the widget's Qt object name, by which findChild looks it up, and the geometry is
// relative to the widget's parent.
struct Placement {
    const char* name;
    QRect geometry;
};

// Each rectangle is x, y, width, height in pixels. Button1 covers 58 to 132 and Button2 starts at
// 138, inside the dialog's width of 271.
const Placement kPlacements[] = {
    {"Label1", {8, 16, 52, 16}},   {"Label2", {14, 40, 45, 16}},  {"EUsuario", {63, 14, 194, 21}},
    {"ESenha", {63, 38, 194, 21}}, {"Button1", {58, 72, 75, 25}}, {"Button2", {138, 72, 75, 25}},
};

TEST(LoginDialog, ControlsHaveTheirNamesPlacesAndTexts) {
    TFormLogin dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(dialog.size(), QSize(271, 105));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    for (const Placement& p : kPlacements) {
        // Within this loop the variable hides the helper function of the same name, so the lookup
        // calls findChild directly.
        auto* control = dialog.findChild<QWidget*>(QString::fromLatin1(p.name));
        // An ASSERT, because the next line would dereference the null pointer.
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.geometry) << p.name;
    }
    EXPECT_EQ(control<QLabel>(dialog, "Label1")->text(), QStringLiteral("Usuário:"));
    EXPECT_EQ(control<QLabel>(dialog, "Label2")->text(), QStringLiteral("Senha:"));
    for (QLabel* label : {control<QLabel>(dialog, "Label1"), control<QLabel>(dialog, "Label2")}) {
        EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
        // pixelSize() gives -1 for a font sized in points, so the label's font has to be set in
        // pixels.
        EXPECT_EQ(label->font().pixelSize(), 13);
        EXPECT_TRUE(label->font().bold());
    }
    EXPECT_EQ(control<QLineEdit>(dialog, "EUsuario")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(control<QLineEdit>(dialog, "ESenha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QPushButton>(dialog, "Button1")->text(), QStringLiteral("OK"));
    EXPECT_EQ(control<QPushButton>(dialog, "Button2")->text(), QStringLiteral("Cancelar"));
    for (QPushButton* button : {control<QPushButton>(dialog, "Button1"), control<QPushButton>(dialog, "Button2")}) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        // Qt turns autoDefault on for push buttons inside a dialog, so the dialog must switch it
        // off. Otherwise Enter in a text field could click a button instead of going to the next
        // field.
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
}

// show() does not block as exec() would, so the test can click and then read the result. A new
// dialog's result is already Rejected, so for Button2 it is the hidden window that proves the
// click worked.
TEST(LoginDialog, ButtonsCloseWithTheirResults) {
    TFormLogin accepting;
    accepting.show();
    control<QPushButton>(accepting, "Button1")->click();
    EXPECT_EQ(accepting.result(), QDialog::Accepted);
    EXPECT_FALSE(accepting.isVisible());

    TFormLogin rejecting;
    rejecting.show();
    control<QPushButton>(rejecting, "Button2")->click();
    EXPECT_EQ(rejecting.result(), QDialog::Rejected);
    EXPECT_FALSE(rejecting.isVisible());
}

// A key typed into whatever has the dialog's focus.
void press(TFormLogin& dialog, int key, const QString& text = {}) {
    // focusWidget() remembers the dialog's focused child even when the window is not active, so
    // the test does not depend on the desktop giving it the keyboard.
    QWidget* target = dialog.focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers before it returns, so the key's effects can be checked straight after
    // press(). The key down may already close the dialog, but the caller still owns it and the
    // release below has a live target.
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

TEST(LoginDialog, EnterGoesFromTheNameToThePasswordWhichConfirms) {
    // Key_Return is the main Enter key and Key_Enter the one on the numeric keypad; both must act
    // alike.
    for (int enter : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        TFormLogin dialog;
        dialog.show();
        // QLineEdit emits returnPressed when it handles Enter itself. A count of zero means the
        // dialog took the key before the field saw it.
        int enterReachedAField = 0;
        for (QLineEdit* field : {control<QLineEdit>(dialog, "EUsuario"), control<QLineEdit>(dialog, "ESenha")})
            QObject::connect(field, &QLineEdit::returnPressed, [&] { ++enterReachedAField; });
        control<QLineEdit>(dialog, "EUsuario")->setFocus();
        press(dialog, 'A', QStringLiteral("a"));
        EXPECT_EQ(control<QLineEdit>(dialog, "EUsuario")->text(), QStringLiteral("a")) << "other keys pass";
        press(dialog, enter, QStringLiteral("\r"));
        EXPECT_EQ(dialog.focusWidget(), control<QLineEdit>(dialog, "ESenha"));
        EXPECT_EQ(control<QLineEdit>(dialog, "EUsuario")->text(), QStringLiteral("a"));
        EXPECT_TRUE(dialog.isVisible()) << "Enter in the name goes on to the password";
        press(dialog, 'S', QStringLiteral("s"));
        press(dialog, enter, QStringLiteral("\r"));
        EXPECT_EQ(enterReachedAField, 0) << "Enter is swallowed";
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(control<QLineEdit>(dialog, "ESenha")->text(), QStringLiteral("s"));
    }
}

// The focus decides which button is pressed: Enter on Button2 rejects the dialog and does not fall
// through to OK.
TEST(LoginDialog, EnterOnAFocusedButtonPressesIt) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancelar");
        TFormLogin dialog;
        dialog.show();
        (ok ? control<QPushButton>(dialog, "Button1") : control<QPushButton>(dialog, "Button2"))->setFocus();
        press(dialog, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

}  // namespace
