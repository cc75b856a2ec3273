// A statement that runs past its connection's limit is cancelled by the server when asked: the
// caller gets a message saying so, the transaction's changes are gone, the connection goes on.
// (A server that answers nothing at all: tests/reliability/frozen_server_test.cpp.)
#include "db_fixture.h"

#include "errors/clerk_message.h"
#include "firebird/error.h"

#include <ibase.h>

namespace {

// Seconds of work for the engine, on any database.
const QString kEndlessCount = QStringLiteral(
    "SELECT COUNT(*) FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B CROSS JOIN RDB$FIELDS C CROSS JOIN RDB$FIELDS D");

class Watchdog : public DatabaseTest {};

TEST_F(Watchdog, AStatementPastItsLimitIsCancelledAndWhatItsTransactionChangedIsNotStored) {
    temp.exec(
        QStringLiteral("INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (CURRENT_DATE, '0101', '1', 'TARIFA', 1, 'D', 'NÃO', '0001', '12345-6')"));
    database.setStatementTimeout(std::chrono::milliseconds(300));
    fb::Query update(database, transaction);
    update.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = 'conferido'")});
    update.execSql();
    fb::Query count(database, transaction);
    count.setSql({kEndlessCount});

    try {
        count.open();
        FAIL() << "the count ended on its own";
    } catch (const fb::TimedOut& error) {
        EXPECT_EQ(error.kind(), fb::ErrorKind::TimedOut);
        EXPECT_EQ(error.ending(), fb::TimedOut::Ending::Cancelled);
        EXPECT_TRUE(error.hasCode(isc_cancelled));
        EXPECT_EQ(
            errors::clerkMessage(error),
            QStringLiteral("O servidor de banco de dados não respondeu em 1 s e o comando foi cancelado: o que ele "
                           "alterava não foi gravado; o que já estava gravado continua."));
    }

    EXPECT_FALSE(transaction.active());
    EXPECT_TRUE(database.connected());
    transaction.start();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE OBS IS NULL")).toInt(), 1);
}

}  // namespace
