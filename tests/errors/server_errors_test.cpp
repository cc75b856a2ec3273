// Failures raised by the real server reach the exception handler as the user must see them.
#include "errors/app_exception.h"

#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "scripted_dialogs.h"
#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests provoke a failure on a real server, catch it with failure() and pass it to handle(),
// so the codes and texts that AppException sorts are the server's own. Each test has a new
// database and an empty log folder.
class ServerErrors : public ::testing::Test {
protected:
    // The table and its one row exist before the connection opens, so each transaction of a test
    // starts after them. The row with ID 1 is what the conflict test updates.
    void SetUp() override {
        ASSERT_TRUE(logDir.isValid());
        database.exec(QStringLiteral("CREATE TABLE T_NN (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL)"));
        database.exec(QStringLiteral("INSERT INTO T_NN (ID, NOME) VALUES (1, 'A')"));
        database.connect(connection);
    }

    // Runs `sql` on `transaction` and returns the database layer's error.
    fb::Error failure(fb::Transaction& transaction, const QString& sql, const QVariant& nome) {
        // The query lives only inside this function, while the transaction stays with the caller.
        fb::Query query(connection, transaction);
        query.setSql({sql});
        query.setParam(QStringLiteral("NOME"), nome);
        try {
            query.execSql();
        } catch (const fb::Error& error) {
            return error;
        }
        // ADD_FAILURE records the failure and goes on, which a function that returns a value
        // needs; the assertions that stop a test work only in void functions.
        ADD_FAILURE() << "the server accepted: " << sql.toStdString();
        return fb::Error(QString());
    }

    void handle(const fb::Error& error) {
        errors::AppException(error, QStringLiteral("Extratos"), QString(), nullptr, {logDir.path()});
    }
    bool logged() const { return QFile::exists(QDir(logDir.path()).filePath(QStringLiteral("ZVKError.log"))); }

    QTemporaryDir logDir;
    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the connection is closed before its database disappears.
    testsupport::TempDatabase database = testsupport::TestServer::createDatabase();
    fb::Database connection;
    testsupport::ScriptedDialogs dialogs;
};

// An empty QVariant is sent as null. ID 2 is not yet taken, so the required column NOME is the
// only constraint that the insert can break.
TEST_F(ServerErrors, NotNullViolationNamesTheColumnAsTheServerGivesIt) {
    fb::Transaction transaction(connection);
    transaction.start();
    const fb::Error error =
        failure(transaction, QStringLiteral("INSERT INTO T_NN (ID, NOME) VALUES (2, :NOME)"), QVariant());

    handle(error);

    ASSERT_EQ(dialogs.messages.size(), 1u) << error.message().toStdString();
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("O campo \"T_NN\".\"NOME\" não pode ficar nulo."));
    EXPECT_FALSE(logged());
}

// Both transactions start before the change, so the older one still works from a state without it.
// Started after the commit, it would see the new value and its update would succeed.
TEST_F(ServerErrors, UpdateConflictTellsTheUserToRetryAndLogsNothing) {
    fb::Transaction older(connection);
    fb::Transaction newer(connection);
    older.start();
    newer.start();
    {
        fb::Query query(connection, newer);
        query.setSql({QStringLiteral("UPDATE T_NN SET NOME = :NOME WHERE ID = 1")});
        query.setParam(QStringLiteral("NOME"), QStringLiteral("B"));
        query.execSql();
    }
    // Committed before the older transaction writes, so that one meets a finished change and not a
    // row that is still held.
    newer.commit();
    const fb::Error error =
        failure(older, QStringLiteral("UPDATE T_NN SET NOME = :NOME WHERE ID = 1"), QStringLiteral("C"));
    // The handler goes by the codes. This check of the words only makes sure that the setup
    // produced the conflict and not some other error.
    ASSERT_TRUE(error.message().contains(QStringLiteral("deadlock"))) << error.message().toStdString();

    handle(error);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("A alteração não foi gravada: o registro está sendo alterado por outro usuário. "
                             "Tente novamente."));
    EXPECT_FALSE(logged());
}

}  // namespace
