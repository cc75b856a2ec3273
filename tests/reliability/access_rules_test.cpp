// Who gets through the login and who sees the balances: only what the server proves, and only
// the entitled names or the administrator's own connection.
#include "private_server.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "login/login_dialog.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::TestServer;

const QString kRefused = QStringLiteral("Não foi possível conectar");
const QString kEntry = QStringLiteral(
    "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
    "VALUES (CURRENT_DATE, '0000', '1', 'DEPOSITO', 250, 'C', 'NÃO', '0001', '12345-6')");

using testsupport::ScopedEnv;

enum class Secret { Own, Wrong, Empty };

struct LoginAttempt {
    const char* name;
    const char* user;
    Secret secret;
    bool environment;  // ISC_USER and ISC_PASSWORD hold GERENTE10's valid credentials
    bool opens;
};

const LoginAttempt kAttempts[] = {
    {"ManagerWithItsPassword", "GERENTE10", Secret::Own, false, true},
    {"WrongPassword", "GERENTE10", Secret::Wrong, false, false},
    {"EmptyPassword", "GERENTE10", Secret::Empty, false, false},
    {"EmptyPasswordWithValidCredentialsInTheEnvironment", "GERENTE10", Secret::Empty, true, false},
    {"NoUserNorPasswordWithValidCredentialsInTheEnvironment", "", Secret::Empty, true, false},
    {"UnknownUser", "NINGUEM", Secret::Wrong, false, false},
    {"UnknownUserWithValidCredentialsInTheEnvironment", "NINGUEM", Secret::Empty, true, false},
};

void PrintTo(const LoginAttempt& attempt, std::ostream* out) { *out << attempt.name; }

class Login : public ::testing::TestWithParam<LoginAttempt> {};

// The module itself runs as an ordinary user: only the login can open the panel.
TEST_P(Login, OnlyTheServersProofOpensTheBalances) {
    const LoginAttempt& attempt = GetParam();
    const testsupport::TempDatabase db = TestServer::createDatabase();
    db.grantToPublic();
    db.exec(kEntry);
    testsupport::ScriptedDialogs dialogs;
    browser::TFormPrincipal window;
    control<QDateEdit>(window, "Data1")->setDate(QDate::currentDate());
    control<QDateEdit>(window, "Data2")->setDate(QDate::currentDate());
    window.openDatabase(db.connectionString(), QStringLiteral("MARIA"), TestServer::password(QStringLiteral("MARIA")));
    control<browser::AlignedPanel>(window, "PSaldos")->setPanelHeight(45);
    window.FillAccounts();
    window.ApplyFilter(QString());

    const QString own = TestServer::password(QStringLiteral("GERENTE10"));
    std::optional<ScopedEnv> user, password;
    if (attempt.environment) {
        user.emplace("ISC_USER", "GERENTE10");
        password.emplace("ISC_PASSWORD", own.toUtf8());
    }
    const QString typed = attempt.secret == Secret::Own     ? own
                          : attempt.secret == Secret::Wrong ? QStringLiteral("errada")
                                                            : QString();
    dialogs.answerModal([&](QDialog& shown) {
        auto& login = dynamic_cast<login::TFormLogin&>(shown);
        control<QLineEdit>(login, "EUsuario")->setText(QString::fromLatin1(attempt.user));
        control<QLineEdit>(login, "ESenha")->setText(typed);
        return int(QDialog::Accepted);
    });
    control<QPushButton>(window, "BtSaldos")->click();

    EXPECT_EQ(control<browser::AlignedPanel>(window, "PSaldos")->panelHeight(), attempt.opens ? 120 : 45);
    EXPECT_EQ(control<QLabel>(window, "LCredito")->text(),
              attempt.opens ? QStringLiteral("250,00") : QStringLiteral("0,00"));
    if (attempt.opens) {
        EXPECT_TRUE(dialogs.messages.empty());
    } else {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(dialogs.messages[0].text, kRefused);
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, Login, ::testing::ValuesIn(kAttempts),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModuleConnection {
    const char* name;
    const char* user;  // as the host passes it
    bool wrongPassword;
    bool opens;
};

const ModuleConnection kConnections[] = {
    {"AdministratorInLowerCase", "lfzhwm", false, true},
    {"AdministratorInMixedCase", "LfZhWm", false, true},
    {"PasswordContainingTheAdministratorsName", "CAIXA", false, false},
    {"UserNameContainingTheAdministratorsName", "LFZHWMX", false, false},
    {"AdministratorWithAWrongPassword", "LFZHWM", true, false},
};

void PrintTo(const ModuleConnection& connection, std::ostream* out) { *out << connection.name; }

class AdministratorConnection : public ::testing::TestWithParam<ModuleConnection> {};

// Whoever presses the button (the login dialog is cancelled here) is entitled only while the
// module itself is connected as the administrator.
TEST_P(AdministratorConnection, EntitlesOnlyByTheUserItConnectedAs) {
    const ModuleConnection& connection = GetParam();
    PrivateServer server({{QStringLiteral("CAIXA"), QStringLiteral("Senha-lfzhwm-1"), QStringLiteral("caixa - -")},
                          {QStringLiteral("LFZHWMX"), {}, QStringLiteral("outro - -")}});
    const std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    db->exec(kEntry);
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    const QString user = QString::fromLatin1(connection.user);
    QPointer<browser::TFormPrincipal> window =
        module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, server.connectionString(*db), user,
                                  connection.wrongPassword ? QStringLiteral("errada") : server.password(user)});
    EXPECT_EQ(testsupport::windowDatabase(*window).connected(), !connection.wrongPassword);
    const size_t startMessages = dialogs.messages.size();

    dialogs.answerModal([](QDialog&) { return int(QDialog::Rejected); });
    control<QPushButton>(*window, "BtSaldos")->click();

    EXPECT_EQ(window->balancesOpen(), connection.opens);
    EXPECT_EQ(control<QPushButton>(*window, "BtSaldos")->text(),
              connection.opens ? QStringLiteral("Ocultar Saldos") : QStringLiteral("Visualizar Saldos"));
    EXPECT_EQ(control<QLabel>(*window, "LCredito")->text(),
              connection.opens ? QStringLiteral("250,00") : QStringLiteral("0,00"));
    // Refused silently; a window that could not connect fails when it reads the figures.
    if (!connection.wrongPassword) {
        EXPECT_EQ(dialogs.messages.size(), startMessages);
    }
    delete window.data();
}

INSTANTIATE_TEST_SUITE_P(Connections, AdministratorConnection, ::testing::ValuesIn(kConnections),
                         [](const auto& info) { return std::string(info.param.name); });

// Anyone may write GERENTE into his own user record: where the balance table is granted to the
// managers' role (or to a manager himself) instead of to PUBLIC, only the server's grant opens the
// panel, and the figures are read with the manager's rights while the module runs as a clerk.
TEST(ManagersGrant, OnlyAManagerWhomTheServerLetsReadTheBalancesOpensThem) {
    PrivateServer server({{QStringLiteral("CAIXA"), {}, QStringLiteral("caixa - -")},
                          {QStringLiteral("DIRETO"), {}, QStringLiteral("GERENTE 10 DIRETO")},
                          {QStringLiteral("SEMGRANT"), {}, QStringLiteral("GERENTE 10 SEM")}});
    const std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    db->exec(kEntry);
    db->exec(
        QStringLiteral("INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE) "
                       "VALUES ('0001', '12345-6', 5, 1000, CURRENT_DATE - 1)"));
    for (const char* sql :
         {"REVOKE SELECT ON EXTRATO_SALDOS FROM PUBLIC", "CREATE ROLE GERENTES",
          "GRANT SELECT ON EXTRATO_SALDOS TO GERENTES", "GRANT GERENTES TO GERENTE10",
          "GRANT SELECT ON EXTRATO_SALDOS TO DIRETO", "GRANT SELECT, INSERT ON EXTRATO_OFX_FITID TO PUBLIC"})
        db->exec(QString::fromLatin1(sql));
    {
        fb::Database clerk;
        server.connect(clerk, *db, QStringLiteral("CAIXA"));
        fb::Transaction transaction(clerk);
        fb::Query promote(clerk, transaction);
        transaction.start();
        promote.setSql({QStringLiteral("ALTER CURRENT USER SET FIRSTNAME 'GERENTE' MIDDLENAME '99'")});
        promote.execSql();
        transaction.commit();
    }
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    QPointer<browser::TFormPrincipal> window =
        module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, server.connectionString(*db),
                                  QStringLiteral("CAIXA"), server.password(QStringLiteral("CAIXA"))});
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();
    // The clerk may not read the base balances: his OFX import is stored and says it could not
    // compare the bank's balance.
    dialogs.answerOpenFile(qEnvironmentVariable("EXTRATOS_SOURCE_DIR") +
                           QStringLiteral("/tests/import/ofx/extrato-1252.ofx"));
    control<QPushButton>(*window, "BtImportar")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Importação Concluída.")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral(
        "Saldo do banco: 1234 - 56789-0, 2.003,70 em 12/03/2024 (sem permissão para ler o saldo base e conferir).")))
        << dialogs.messages[0].text.toStdString();
    const auto attachmentsOf = [&](const char* user) {
        return server.scalar(
            *db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '%1'").arg(QLatin1String(user)));
    };

    const struct {
        const char* user;
        bool publicReads;
        bool opens;
    } logins[] = {
        {"CAIXA", false, false},     // made himself a manager
        {"SEMGRANT", false, false},  // a manager by his record whom nobody granted the table
        {"GERENTE10", false, true},  // granted through the managers' role
        {"DIRETO", false, true},     // granted directly
        {"CAIXA", true, true},       // where PUBLIC may read the table, the record decides as before
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(std::string(login.user) + (login.publicReads ? " with PUBLIC" : ""));
        if (login.publicReads) db->exec(QStringLiteral("GRANT SELECT ON EXTRATO_SALDOS TO PUBLIC"));
        dialogs.messages.clear();
        dialogs.answerModal([&](QDialog& shown) {
            auto& dialog = dynamic_cast<login::TFormLogin&>(shown);
            control<QLineEdit>(dialog, "EUsuario")->setText(QString::fromLatin1(login.user));
            control<QLineEdit>(dialog, "ESenha")->setText(server.password(QString::fromLatin1(login.user)));
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*window, "BtSaldos")->click();

        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(window->balancesOpen(), login.opens);
        if (!login.opens) continue;
        // The base row only the manager may read: 1000 released at yesterday's end, 250 today.
        EXPECT_EQ(control<QLabel>(*window, "LLiberado")->text(), QStringLiteral("1.250,00"));
        EXPECT_EQ(control<QLabel>(*window, "LBloqueado")->text(), QStringLiteral("5,00"));
        // A refresh while open reads through the same connection.
        control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate().addDays(-1));
        EXPECT_EQ(control<QLabel>(*window, "LLiberado")->text(), QStringLiteral("1.250,00"));
        control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate());
        if (!login.publicReads) {
            EXPECT_EQ(attachmentsOf(login.user), 1);
        }
        control<QPushButton>(*window, "BtSaldos")->click();  // closes, and lets the manager's connection go
        EXPECT_EQ(attachmentsOf(login.user), login.publicReads ? 1 : 0);
    }
    delete window.data();
}

}  // namespace
}  // namespace reliability
