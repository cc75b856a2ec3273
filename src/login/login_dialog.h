// The login dialog and the check that proves a typed user name and password against the server.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fb {
class Database;
}

namespace login {

// What a caller may ask of a login's own connection: the role it connects with (the server
// ignores a role the user was not granted), and to be handed the connection once the login is
// proved, still open, with its password gone from the parameter list.
struct OwnConnection {
    QString role;
    std::unique_ptr<fb::Database>* keep = nullptr;
};

class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(QWidget* parent = nullptr);

    // The fields' texts, as filled in and as typed.
    void setUser(const QString& user);
    QString user() const;
    void setPassword(const QString& password);
    QString password() const;

    // Overwrites a password typed into ESenha where its characters lie, then empties the field. A
    // text put there by setText belongs to whoever set it and is only dropped.
    void wipePassword();

    // Connects to `databasePath` with the typed credentials, then reads the user's record from the
    // server's user list with the same credentials. On success the three names (upper-cased a to
    // z) go to the outputs and the result is true; on any failure the outputs are left alone, the
    // result is false and, when `showError`, "Não foi possível conectar" is shown, or why the
    // name is too long for the server (such a name is never sent). Never throws. `own` asks for
    // a role and for the connection itself, handed over only on success.
    static bool ValidateLogin(const QString& databasePath, const QString& typedUser, const QString& typedPassword,
                              QString& first, QString& middle, QString& last, bool showError,
                              const OwnConnection& own = {});

protected:
    // EUsuarioKeyPress of the user field, OK on Enter in the password field, and Enter on a
    // focused button.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* EUsuario;
    QLineEdit* ESenha;
    QPushButton* Button1;
    QPushButton* Button2;

    bool EUsuarioKeyPress(QKeyEvent* key);
    bool passwordTyped_ = false;  // the field's text came from the keyboard
    bool editing_ = false;
};

}  // namespace login
