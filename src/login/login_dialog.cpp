// The login dialog's layout, its Enter-to-next-field keys, and the credential check.
#include "login/login_dialog.h"

#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/security_service.h"
#include "login/login_text.h"
#include "platform/design_placement.h"
#include "platform/dialogs.h"
#include "platform/secrets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <optional>

namespace login {
namespace {

using platform::place;

QFont captionFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Administrators log in under their own name but are looked up under the system's user.
QString lookupName(const QString& typedUser) {
    return upperAsciiLetters(typedUser) == QStringLiteral("ADM") ? QStringLiteral("LFZHWM") : typedUser;
}

struct WipedParams {
    QStringList& connection;
    QStringList& service;
    ~WipedParams() {
        for (QStringList* lines : {&connection, &service})
            for (QString& line : *lines) platform::wipeSecret(line);
    }
};

std::optional<fb::UserRecord> readOwnRecord(fb::Database& connection, const QString& databasePath,
                                            const QString& typedUser, const QString& typedPassword,
                                            const QString& role) {
    // An empty name or password would let the client library fill in the credentials of its
    // environment (ISC_USER, ISC_PASSWORD): only what was typed may prove a login.
    if (typedUser.isEmpty() || typedPassword.isEmpty()) return std::nullopt;
    // Declared after the connection, so it detaches first on every path.
    fb::SecurityService IBUsuarios;
    // The parameter lines are the typed password's copies here; on every path they are wiped.
    const WipedParams wiped{connection.params(), IBUsuarios.params()};
    connection.setDatabaseName(databasePath);
    const QStringList credentials{QStringLiteral("user_name=") + typedUser,
                                  QStringLiteral("password=") + typedPassword};
    connection.params() = credentials;
    if (!role.isEmpty()) connection.params() << QStringLiteral("sql_role_name=") + role;
    connection.connect();
    IBUsuarios.setServerName(serverPart(databasePath));
    IBUsuarios.params() = credentials;
    IBUsuarios.attach();
    return IBUsuarios.displayUser(lookupName(typedUser));
}

}  // namespace

TFormLogin::TFormLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLogin"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Login"));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    setFixedSize(271, 105);

    Label1 = place(new QLabel(QStringLiteral("Usuário:"), this), "Label1", 8, 16, 52, 16);
    Label2 = place(new QLabel(QStringLiteral("Senha:"), this), "Label2", 14, 40, 45, 16);
    for (QLabel* label : {Label1, Label2}) label->setFont(captionFont());
    EUsuario = place(new QLineEdit(this), "EUsuario", 63, 14, 194, 21);
    EUsuario->setMaxLength(kMaxUserNameBytes);
    ESenha = place(new QLineEdit(this), "ESenha", 63, 38, 194, 21);
    ESenha->setEchoMode(QLineEdit::Password);
    // Typing sends textEdited with textChanged; setText sends textChanged alone.
    connect(ESenha, &QLineEdit::textEdited, this, [this] { passwordTyped_ = editing_ = true; });
    connect(ESenha, &QLineEdit::textChanged, this, [this] {
        passwordTyped_ = editing_;
        editing_ = false;
    });
    Button1 = place(new QPushButton(QStringLiteral("OK"), this), "Button1", 58, 72, 75, 25);
    Button2 = place(new QPushButton(QStringLiteral("Cancelar"), this), "Button2", 138, 72, 75, 25);
    for (QPushButton* button : {Button1, Button2}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    setTabOrder(EUsuario, ESenha);
    setTabOrder(ESenha, Button1);
    setTabOrder(Button1, Button2);
    for (QObject* control : {static_cast<QObject*>(EUsuario), static_cast<QObject*>(ESenha),
                             static_cast<QObject*>(Button1), static_cast<QObject*>(Button2)})
        control->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    EUsuario->setFocus();
}

void TFormLogin::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the password field confirms, as in any login dialog.
    if (watched == ESenha && isEnter(key)) {
        Button1->click();
        return true;
    }
    if (watched == EUsuario || watched == ESenha) return EUsuarioKeyPress(key);
    // Neither button is the dialog's default, yet a focused button answers Enter as it does Space.
    if (auto* button = qobject_cast<QPushButton*>(watched); button && isEnter(key)) {
        button->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormLogin::EUsuarioKeyPress(QKeyEvent* key) {
    if (!isEnter(key)) return false;
    focusNextChild();
    return true;
}

void TFormLogin::setUser(const QString& user) { EUsuario->setText(user); }
QString TFormLogin::user() const { return EUsuario->text(); }
void TFormLogin::setPassword(const QString& password) { ESenha->setText(password); }
QString TFormLogin::password() const { return ESenha->text(); }

void TFormLogin::wipePassword() {
    // Shares the field's buffer: overwriting it overwrites what the field holds.
    QString held = ESenha->text();
    if (passwordTyped_) platform::wipeSecret(held);
    ESenha->clear();
}

bool TFormLogin::ValidateLogin(const QString& databasePath, const QString& typedUser, const QString& typedPassword,
                               QString& first, QString& middle, QString& last, bool showError,
                               const OwnConnection& own) {
    // Never sent: a name the server cannot hold stops the whole server.
    if (const QString problem = userNameProblem(typedUser); !problem.isEmpty()) {
        if (showError) platform::dialogs().showMessage(platform::MessageKind::Error, problem, nullptr);
        return false;
    }
    auto connection = std::make_unique<fb::Database>();
    std::optional<fb::UserRecord> record;
    try {
        record = readOwnRecord(*connection, databasePath, typedUser, typedPassword, own.role);
    } catch (const platform::AppError&) {
        // Refused, unreachable or not allowed to read the record: all the same to the user.
    }
    if (!record) {
        if (showError)
            platform::dialogs().showMessage(platform::MessageKind::Error, QStringLiteral("Não foi possível conectar"),
                                            nullptr);
        return false;
    }
    first = upperAsciiLetters(record->firstName);
    middle = upperAsciiLetters(record->middleName);
    last = upperAsciiLetters(record->lastName);
    if (own.keep) {
        // Open, but never to be cloned: the password's line stays, empty.
        connection->params() = {QStringLiteral("user_name=") + typedUser, QStringLiteral("password=")};
        *own.keep = std::move(connection);
    }
    return true;
}

}  // namespace login
