// One dialog per call; the typed password lives only in that dialog, released on return.
#include "login/zvk_user.h"

#include "firebird/database.h"
#include "login/login_dialog.h"
#include "platform/dialogs.h"

#include <QLineEdit>

namespace login {

// Runs a modal login from the preset values and has TFormLogin::ValidateLogin check the confirmed
// fields and fill in the names.
TZVKUser::TZVKUser(QObject* parent) : QObject(parent), titulo_(QStringLiteral("Login")) {}

bool TZVKUser::Execute(QString& first, QString& middle, QString& last, const OwnConnection& own) {
    // ValidateLogin leaves the outputs alone on failure, so they are emptied up front.
    first.clear();
    middle.clear();
    last.clear();
    TFormLogin dialog;
    dialog.setUser(usuario_);
    dialog.setPassword(senha_);
    dialog.setWindowTitle(titulo_);
    if (platform::dialogs().execModal(dialog) != QDialog::Accepted) return false;
    // Stored before the check, so even a refused name is pre-filled next time.
    usuario_ = dialog.user();
    const QString databasePath = dataBase_ ? dataBase_->databaseName() : QString();
    QString password = dialog.password();
    const bool valid = TFormLogin::ValidateLogin(databasePath, usuario_, password, first, middle, last, true, own);
    // Gives up this share of the field's text before wipePassword, which overwrites typed text but
    // only drops a preset senha_.
    password.clear();
    dialog.wipePassword();
    return valid;
}

}  // namespace login
