// The services manager's user records on the private server.
#include "firebird/security_service.h"
#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <ibase.h>

namespace {

using testsupport::TestServer;

// A user made for the test over SQL as SYSDBA, dropped at the end.
class MadeUser {
public:
    // The statement runs in the constructor's body, after both members are built, and is committed
    // there, so the user already exists when the test attaches a service. The name must be the one
    // the statement creates, since the destructor drops the user by it.
    MadeUser(const QString& sql, QString name) : name_(std::move(name)) { run(sql); }
    // Members outlive the destructor's body, so server_ can still connect for the drop. User
    // records belong to the server, not to one database, and would otherwise remain for later
    // tests.
    ~MadeUser() { run(QStringLiteral("DROP USER %1").arg(name_)); }

private:
    // Each call uses a connection of its own. The transaction and the query are declared after the
    // database, so they end before it does.
    void run(const QString& sql) {
        fb::Database database;
        server_.connect(database);
        fb::Transaction transaction(database);
        fb::Query query(database, transaction);
        transaction.start();
        query.setSql({sql});
        query.execSql();
        transaction.commit();
    }
    // Only a way in: SQL needs a database to attach to, while the services under test name none.
    testsupport::TempDatabase server_ = TestServer::createDatabase();
    QString name_;
};

// Replaces the whole parameter list, so nothing from an earlier attach is left. The server name
// and the parameters must be set before attach().
void attach(fb::SecurityService& service, const QString& user, const QString& password) {
    service.setServerName(TestServer::address());
    service.params() = {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
    service.attach();
}

TEST(SecurityService, ReturnsTheRecordOfAUserWithAccentedNames) {
    // The unquoted name is stored in upper case, which is why the lookup and the drop use JOSEFA.
    const MadeUser made(QStringLiteral("CREATE USER JOSEFA PASSWORD 'Senha-1' FIRSTNAME 'Jos\u00e9fa' "
                                       "MIDDLENAME 'da Concei\u00e7\u00e3o' LASTNAME 'Ara\u00fajo'"),
                        QStringLiteral("JOSEFA"));
    fb::SecurityService service;
    attach(service, QStringLiteral("SYSDBA"), TestServer::sysdbaPassword());
    const auto record = service.displayUser(QStringLiteral("JOSEFA"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->userName, QStringLiteral("JOSEFA"));
    EXPECT_EQ(record->firstName, QStringLiteral("Jos\u00e9fa"));
    EXPECT_EQ(record->middleName, QStringLiteral("da Concei\u00e7\u00e3o"));
    EXPECT_EQ(record->lastName, QStringLiteral("Ara\u00fajo"));
    // The same service answers again.
    EXPECT_EQ(service.displayUser(QStringLiteral("GERENTEX"))->middleName, QStringLiteral("X"));
}

TEST(SecurityService, AUserReadsItsOwnRecordButNotAnothersAndEmptyNamesAreEmpty) {
    fb::SecurityService maria;
    attach(maria, QStringLiteral("MARIA"), TestServer::password(QStringLiteral("MARIA")));
    const auto own = maria.displayUser(QStringLiteral("MARIA"));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->firstName, QStringLiteral("maria"));
    EXPECT_EQ(own->middleName, QStringLiteral("clara"));
    EXPECT_EQ(own->lastName, QStringLiteral("dos anjos"));
    // Asking for someone else's record gives an empty optional, not an exception.
    EXPECT_FALSE(maria.displayUser(QStringLiteral("GERENTE10")).has_value());
    // The name goes as typed; the server matches user names regardless of case.
    ASSERT_TRUE(maria.displayUser(QStringLiteral("maria")).has_value());
    EXPECT_EQ(maria.displayUser(QStringLiteral("maria"))->userName, QStringLiteral("MARIA"));

    fb::SecurityService nameless;
    attach(nameless, QStringLiteral("SEMNOME"), TestServer::password(QStringLiteral("SEMNOME")));
    const auto empty = nameless.displayUser(QStringLiteral("SEMNOME"));
    ASSERT_TRUE(empty.has_value());
    // Joining the three parts checks them at once, as the result is empty only if each part is.
    // QString's comparison treats null and empty alike, so either passes.
    EXPECT_EQ(empty->firstName + empty->middleName + empty->lastName, QString());
}

TEST(SecurityService, AnUnknownNameHasNoRecord) {
    fb::SecurityService service;
    attach(service, QStringLiteral("SYSDBA"), TestServer::sysdbaPassword());
    EXPECT_FALSE(service.displayUser(QStringLiteral("NINGUEM")).has_value());
    // Once detached, a lookup throws even for SYSDBA. That keeps "not attached" distinct from "no
    // such user", which is the empty optional above.
    service.detach();
    EXPECT_FALSE(service.attached());
    EXPECT_THROW(service.displayUser(QStringLiteral("SYSDBA")), fb::Error);
}

TEST(SecurityService, AWrongPasswordOrNoServerFailsToAttach) {
    fb::SecurityService refused;
    // A try block instead of EXPECT_THROW, because the error's code is examined too. FAIL() leaves
    // the test if attach succeeds.
    try {
        attach(refused, QStringLiteral("LFZHWM"), QStringLiteral("errada"));
        FAIL() << "attached with a wrong password";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(error.hasCode(isc_login)) << error.message().toStdString();
    }
    EXPECT_FALSE(refused.attached());
    // No server name is set here. The failed attach must also leave the service reporting itself
    // as not attached.
    fb::SecurityService local;
    local.params() = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=x")};
    EXPECT_THROW(local.attach(), fb::Error);
    EXPECT_FALSE(local.attached());
}

}  // namespace
