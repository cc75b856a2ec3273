// Logins against the private server: the server's refusal comes through and nothing stays open.
#include "errors/clerk_message.h"
#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <ibase.h>

namespace {

using testsupport::TestServer;

// Checks connecting and disconnecting through a real server, both from the client's side, with
// connected(), and from the server's, by counting the attachments to the database. Each test gets
// a database of its own from TestServer, so the counts start at zero and are not disturbed by
// other tests. connectAs sets the name and replaces the parameters at each call, so one
// fb::Database can be pointed elsewhere and connected again; a refusal leaves it as an fb::Error.
class LoginTest : public testing::Test {
protected:
    // An empty name means the test's own database; only the missing-database test passes another.
    void connectAs(fb::Database& database, const QString& user, const QString& password,
                   const QString& name = QString()) {
        database.setDatabaseName(name.isEmpty() ? server.connectionString() : name);
        database.params() = {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
                             QStringLiteral("lc_ctype=UTF8")};
        database.connect();
    }

    testsupport::TempDatabase server = TestServer::createDatabase();
};

// The inner block ends the connection's life before the last count is taken.
TEST_F(LoginTest, AUserConnectsAndDisconnectLeavesNoAttachment) {
    {
        fb::Database database;
        // Given in lower case: the server folds the user name, and CURRENT_USER below is
        // GERENTE10.
        connectAs(database, QStringLiteral("gerente10"), TestServer::password(QStringLiteral("GERENTE10")));
        EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 1);
        fb::Transaction transaction(database);
        fb::Query query(database, transaction);
        transaction.start();
        // Other parameter lines are not part of the attachment: its character set stays WIN1252.
        query.setSql({QStringLiteral("SELECT CURRENT_USER, C.RDB$CHARACTER_SET_NAME FROM MON$ATTACHMENTS A"),
                      QStringLiteral("JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID"),
                      QStringLiteral("WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")});
        query.open();
        EXPECT_EQ(query.value(0, 0).toString().trimmed(), QStringLiteral("GERENTE10"));
        EXPECT_EQ(query.value(0, 1).toString().trimmed(), QStringLiteral("WIN1252"));
        // Disconnects while the query is open and its transaction started; neither may keep the
        // attachment alive. The same transaction object is started again after the reconnect.
        database.disconnect();
        EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 0);
        connectAs(database, QStringLiteral("GERENTE10"), TestServer::password(QStringLiteral("GERENTE10")));
        transaction.start();
        EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 1);
    }  // the destructor disconnects, with a transaction still active
    EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 0);
}

TEST_F(LoginTest, AWrongPasswordIsRefusedWithTheServersMessage) {
    fb::Database database;
    try {
        connectAs(database, QStringLiteral("GERENTE10"), QStringLiteral("errada"));
        FAIL() << "connected with a wrong password";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(error.hasCode(isc_login)) << error.message().toStdString();
        // The clerk's message opens with the Portuguese line, while the error's own message still
        // carries the server's English.
        EXPECT_TRUE(errors::clerkMessage(error).startsWith(QStringLiteral("Usuário ou senha inválidos.\n")))
            << errors::clerkMessage(error).toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("user name and password are not defined")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(database.connected());
    EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 0);
}

TEST_F(LoginTest, AMissingDatabaseIsRefusedAndTheConnectionCanBeUsedAfterwards) {
    fb::Database database;
    // The suffix goes on the path of a database that exists, so the folder is there and only the
    // file is missing.
    const QString missing = TestServer::address() + u':' + server.path() + QStringLiteral(".nao-existe");
    try {
        connectAs(database, QStringLiteral("SYSDBA"), TestServer::sysdbaPassword(), missing);
        FAIL() << "connected to a missing database";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(error.hasCode(isc_io_error)) << error.message().toStdString();
        // The file's name must survive into the message, for it tells the user which path was
        // wrong.
        EXPECT_TRUE(error.message().contains(QStringLiteral(".nao-existe"))) << error.message().toStdString();
    }
    EXPECT_FALSE(database.connected());
    EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 0);
    // The same object connects once the name is right, so the failed attempt left nothing behind
    // in it.
    connectAs(database, QStringLiteral("SYSDBA"), TestServer::sysdbaPassword());
    EXPECT_EQ(TestServer::attachmentCount(server.connectionString()), 1);
}

}  // namespace
