// Firebird's client answers SIGINT and SIGTERM by shutting itself down in a thread of its own,
// under the calls the host's main thread still makes; that shutdown is refused, and the client
// is shut down in order at the process's end. A binary of its own: once shut down, the client
// cannot start again in the process, so the last test ends it.
#include "temp_database.h"

#include "errors/clerk_message.h"
#include "firebird/client_shutdown.h"
#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <ibase.h>

namespace {

using testsupport::TempDatabase;

void hostQuits(int) {}

// The client installs its handler on its first entry into the process, here a connect that fails
// (a database that is not there, as a host may name): the host's handler and the default action
// are what stays. The first test of the binary, so that its connect is that first entry.
TEST(ClientShutdown, TheProcessKeepsItsOwnHandlingOfSigintAndSigterm) {
    struct sigaction quit = {};
    quit.sa_handler = hostQuits;
    sigemptyset(&quit.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &quit, nullptr), 0);
    ASSERT_EQ(::signal(SIGINT, SIG_DFL), SIG_DFL);
    const QTemporaryDir folder;
    fb::Database connection;
    connection.setDatabaseName(folder.filePath(QStringLiteral("nao-existe.fdb")));
    connection.params() = {QStringLiteral("user_name=SYSDBA")};

    EXPECT_THROW(connection.connect(), fb::Error);

    struct sigaction term = {}, interrupt = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &term), 0);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &interrupt), 0);
    EXPECT_EQ(term.sa_handler, hostQuits);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

TEST(ClientShutdown, TheShutdownItsSignalHandlerStartsIsRefusedAndTheConnectionGoesOn) {
    const TempDatabase db;
    fb::Database connection;
    db.connect(connection);

    // What Firebird's own thread runs when the process gets SIGINT or SIGTERM.
    EXPECT_NE(fb_shutdown(0, fb_shutrsn_signal), 0);

    EXPECT_EQ(testsupport::scalar(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")), 1);
    connection.disconnect();
    db.connect(connection);
    EXPECT_TRUE(connection.connected());
}

TEST(ClientShutdown, InOrderEveryConnectionClosesFirstAndNoHandleOutlivesIt) {
    const TempDatabase db;
    db.exec(
        QStringLiteral("INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "SELECT CURRENT_DATE, '0101', R.RDB$RELATION_ID, 'TARIFA', 1, 'D', 'NÃO', '0001', '1' "
                       "FROM RDB$RELATIONS R"));
    // A reader with rows still to fetch, and a writer with an uncommitted change; all of them are
    // destroyed after the shutdown.
    testsupport::Session reader(db);
    reader.query.setSql({QStringLiteral("SELECT A.DOCUMENTO FROM EXTRATOS A CROSS JOIN EXTRATOS B")});
    reader.query.open();
    ASSERT_FALSE(reader.query.allFetched());
    testsupport::Session writer(db);
    writer.query.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = 'X'")});
    writer.query.execSql();

    fb::shutdownClient();

    EXPECT_TRUE(fb::clientShutDown());
    EXPECT_FALSE(reader.database.connected());
    EXPECT_FALSE(writer.database.connected());
    EXPECT_FALSE(reader.query.isOpen());
    EXPECT_FALSE(reader.transaction.active());
    EXPECT_FALSE(writer.transaction.active());
    fb::Database late;
    try {
        db.connect(late);
        ADD_FAILURE() << "connected after the shutdown";
    } catch (const fb::Error& error) {
        EXPECT_EQ(errors::clerkMessage(error),
                  QStringLiteral("O acesso ao banco de dados já foi encerrado neste programa."));
    }
    fb::shutdownClient();  // a second time does nothing
}

}  // namespace
