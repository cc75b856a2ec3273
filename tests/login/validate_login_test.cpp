// The credential check against the private server: the typed login proves itself, then reads its
// record from the server's user list.
#include "login/login_dialog.h"

#include "firebird/database.h"

#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using login::TFormLogin;
using testsupport::TestServer;

const QString kFailure = QStringLiteral("Não foi possível conectar");

QString randomPassword() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    for (int i = 0; i < 20; ++i) password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return password;
}

class ValidateLoginTest : public testing::Test {
protected:
    struct Outcome {
        bool ok;
        QString first, middle, last;
    };

    // Outputs start non-empty so that a failure can be seen to leave them alone.
    Outcome validate(const QString& path, const QString& user, const QString& password, bool showError = true) {
        Outcome outcome{false, QStringLiteral("antes"), QStringLiteral("antes"), QStringLiteral("antes")};
        outcome.ok =
            TFormLogin::ValidateLogin(path, user, password, outcome.first, outcome.middle, outcome.last, showError);
        return outcome;
    }
    Outcome validate(const QString& user, const QString& password) {
        return validate(db.connectionString(), user, password);
    }

    void expectRefused(const Outcome& outcome, const char* what) {
        EXPECT_FALSE(outcome.ok) << what;
        EXPECT_EQ(outcome.first, QStringLiteral("antes")) << what;
        EXPECT_EQ(outcome.middle, QStringLiteral("antes")) << what;
        EXPECT_EQ(outcome.last, QStringLiteral("antes")) << what;
        ASSERT_EQ(dialogs.messages.size(), 1u) << what;
        EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Error) << what;
        EXPECT_EQ(dialogs.messages[0].text, kFailure) << what;
        dialogs.messages.clear();
    }

    void expectNoAttachmentLeft() { EXPECT_EQ(TestServer::attachmentCount(db.connectionString()), 0); }

    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDatabase db{TestServer::createDatabase()};
};

struct AcceptedCase {
    const char* name;
    const char* typed;
    const char* account;  // whose password is typed
    const char* first;
    const char* middle;
    const char* last;
};

const AcceptedCase kAccepted[] = {
    {"Manager", "GERENTE10", "GERENTE10", "GERENTE", "10", "SILVA"},
    {"MixedCaseLookedUpAsTypedAndUpperCased", "Maria", "MARIA", "MARIA", "CLARA", "DOS ANJOS"},
    {"LowerCase", "maria", "MARIA", "MARIA", "CLARA", "DOS ANJOS"},
    {"EmptyNames", "SemNome", "SEMNOME", "", "", ""},
    {"SystemUserItself", "lfzhwm", "LFZHWM", "ADMIN", "99", "SISTEMA"},
};

TEST_F(ValidateLoginTest, AValidLoginGivesItsUpperCasedNames) {
    for (const AcceptedCase& c : kAccepted) {
        const QString password = TestServer::password(QString::fromLatin1(c.account));
        const Outcome outcome = validate(QString::fromLatin1(c.typed), password);
        EXPECT_TRUE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.first, QString::fromLatin1(c.first)) << c.name;
        EXPECT_EQ(outcome.middle, QString::fromLatin1(c.middle)) << c.name;
        EXPECT_EQ(outcome.last, QString::fromLatin1(c.last)) << c.name;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    expectNoAttachmentLeft();
}

TEST_F(ValidateLoginTest, ARefusedLoginShowsOneMessageAndLeavesTheOutputs) {
    const QString maria = TestServer::password(QStringLiteral("MARIA"));
    expectRefused(validate(QStringLiteral("MARIA"), QStringLiteral("errada")), "wrong password");
    expectRefused(validate(QStringLiteral("MARIA"), TestServer::password(QStringLiteral("GERENTE10"))),
                  "another user's password");
    expectRefused(validate(QStringLiteral("NINGUEM"), maria), "unknown user");
    expectRefused(validate(QStringLiteral("127.0.0.1/1:") + db.path(), QStringLiteral("MARIA"), maria),
                  "unreachable server");
    expectNoAttachmentLeft();

    const Outcome quiet = validate(db.connectionString(), QStringLiteral("MARIA"), QStringLiteral("errada"), false);
    EXPECT_FALSE(quiet.ok);
    EXPECT_TRUE(dialogs.messages.empty()) << "no message without showError";
}

TEST_F(ValidateLoginTest, TheServerIsThePartOfThePathBeforeTheFirstColon) {
    // The database is reached through the server; the user list of that same server answers.
    const Outcome outcome = validate(TestServer::address() + u':' + db.path(), QStringLiteral("GERENTE9"),
                                     TestServer::password(QStringLiteral("GERENTE9")));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.middle, QStringLiteral("9"));
    // A local path opens in-process, where no password is checked: without a server part the
    // user list cannot be asked, so such a login never passes.
    const testsupport::TempDatabase local;
    expectRefused(validate(local.path(), QStringLiteral("LFZHWM"), QStringLiteral("qualquer")), "local file");
}

// A caller that asks for the login's connection gets it open, under the role it named, and with
// no password left to clone it by; a refused login hands nothing over.
TEST_F(ValidateLoginTest, TheProvedConnectionIsHandedOverWithoutItsPassword) {
    const QString password = TestServer::password(QStringLiteral("GERENTE10"));
    QString first, middle, last;
    std::unique_ptr<fb::Database> kept;
    const login::OwnConnection own{QStringLiteral("NENHUM_PAPEL_ASSIM"), &kept};
    EXPECT_FALSE(TFormLogin::ValidateLogin(db.connectionString(), QStringLiteral("GERENTE10"), QStringLiteral("errada"),
                                           first, middle, last, false, own));
    EXPECT_EQ(kept, nullptr);

    // A role the user was not granted is no reason to refuse him.
    ASSERT_TRUE(TFormLogin::ValidateLogin(db.connectionString(), QStringLiteral("GERENTE10"), password, first, middle,
                                          last, false, own));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->connected());
    EXPECT_EQ(kept->paramValue(QStringLiteral("password")), QString());
    EXPECT_FALSE(kept->params().join(u'\n').contains(password));
    EXPECT_EQ(testsupport::scalar(*kept, QStringLiteral("SELECT 1 FROM RDB$DATABASE")), 1);
    EXPECT_EQ(TestServer::attachmentCount(db.connectionString()), 1);
    kept.reset();
    expectNoAttachmentLeft();
}

using testsupport::ScopedEnv;

TEST_F(ValidateLoginTest, EmptyCredentialsNeverFallBackToTheEnvironment) {
    // The client library fills in omitted credentials from these variables.
    const QString password = TestServer::password(QStringLiteral("LFZHWM"));
    const ScopedEnv user("ISC_USER", "LFZHWM");
    const ScopedEnv secret("ISC_PASSWORD", password.toUtf8());
    expectRefused(validate(QStringLiteral("LFZHWM"), QString()), "empty password");
    expectRefused(validate(QString(), password), "empty user name");
    expectRefused(validate(QString(), QString()), "both empty");
    expectNoAttachmentLeft();
}

// The user ADM on the test server for one test: created as an ordinary user; after
// grantAdministration() its logins act with the server's administrator role.
class AdmUser {
public:
    AdmUser(const testsupport::TempDatabase& db, const QString& password) : db_(db) {
        dropMapping();
        db_.exec(QStringLiteral("CREATE OR ALTER USER ADM PASSWORD '%1'").arg(password));
    }
    ~AdmUser() {
        dropMapping();
        try {
            db_.exec(QStringLiteral("DROP USER ADM"));
        } catch (const std::exception&) {}
    }
    void grantAdministration() {
        db_.exec(
            QStringLiteral("CREATE GLOBAL MAPPING EXTRATOS_TESTE_ADM USING PLUGIN SRP FROM USER ADM "
                           "TO ROLE RDB$ADMIN"));
    }

private:
    void dropMapping() {
        try {
            db_.exec(QStringLiteral("DROP GLOBAL MAPPING EXTRATOS_TESTE_ADM"));
        } catch (const std::exception&) {
            // Not there.
        }
    }
    const testsupport::TempDatabase& db_;
};

// One test for every use of ADM, so that no two test processes share the user.
TEST_F(ValidateLoginTest, AdmConnectsWithTheTypedCredentialsAndReadsTheSystemUser) {
    const QString password = randomPassword();
    AdmUser adm(db, password);
    // An ordinary user may read only its own record: the system user's gives none.
    expectRefused(validate(QStringLiteral("ADM"), password), "ADM without the administrator role");

    adm.grantAdministration();
    for (const char* typed : {"adm", "Adm", "ADM"}) {
        const Outcome outcome = validate(QString::fromLatin1(typed), password);
        EXPECT_TRUE(outcome.ok) << typed;
        EXPECT_EQ(outcome.first, QStringLiteral("ADMIN")) << typed;
        EXPECT_EQ(outcome.middle, QStringLiteral("99")) << typed;
        EXPECT_EQ(outcome.last, QStringLiteral("SISTEMA")) << typed;
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // The typed credentials are the ones used: the system user's password does not log ADM in.
    expectRefused(validate(QStringLiteral("adm"), TestServer::password(QStringLiteral("LFZHWM"))),
                  "ADM with the system user's password");
    expectNoAttachmentLeft();
}

}  // namespace
