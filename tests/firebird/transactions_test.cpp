// Several transactions on one connection: snapshot visibility, rollback, and what ending one or
// disconnecting does to the queries and transactions on it.
#include "db_fixture.h"

#include "firebird/error.h"

namespace {

class TransactionsTest : public DatabaseTest {
protected:
    void insert(fb::Transaction& through, const QString& document) {
        fb::Query query(database, through);
        query.setSql({QStringLiteral("INSERT INTO EXTRATOS (DOCUMENTO) VALUES (:DOC)")});
        query.setParam(QStringLiteral("DOC"), document);
        query.execSql();
    }
    int count(fb::Transaction& through) {
        fb::Query query(database, through);
        query.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM EXTRATOS")});
        query.open();
        return int(query.field(QStringLiteral("N")).asInteger());
    }
};

TEST_F(TransactionsTest, ACommitIsSeenByAnotherOnlyAfterItRestarts) {
    fb::Transaction writer(database);
    writer.start();
    EXPECT_EQ(count(transaction), 0);
    insert(writer, QStringLiteral("1"));
    writer.commit();
    EXPECT_FALSE(writer.active());
    EXPECT_EQ(count(transaction), 0);
    transaction.restart();
    EXPECT_EQ(count(transaction), 1);
}

TEST_F(TransactionsTest, ARollbackDiscards) {
    fb::Transaction writer(database);
    writer.start();
    insert(writer, QStringLiteral("1"));
    EXPECT_EQ(count(writer), 1);
    writer.rollback();
    EXPECT_FALSE(writer.active());
    writer.rollback();  // not active: nothing to do
    transaction.restart();
    EXPECT_EQ(count(transaction), 0);
}

TEST_F(TransactionsTest, StartTwiceAndCommitWhenInactiveFail) {
    EXPECT_THROW(transaction.start(), fb::Error);
    EXPECT_TRUE(transaction.active());
    fb::Transaction idle(database);
    EXPECT_THROW(idle.commit(), fb::Error);
    fb::Query query(database, idle);
    query.setSql({QStringLiteral("SELECT 1 FROM RDB$DATABASE")});
    EXPECT_THROW(query.open(), fb::Error);
}

// The statement stays prepared across transactions; ending a transaction closes what read
// through it, as its cursors end with it.
TEST_F(TransactionsTest, EndingATransactionClosesItsQueriesOnly) {
    int closing = 0;  // outlives the query, whose end emits too
    fb::Transaction other(database);
    other.start();
    fb::Query mine(database, transaction);
    fb::Query theirs(database, other);
    for (fb::Query* query : {&mine, &theirs}) {
        query->setSql({QStringLiteral("SELECT 1 AS N FROM RDB$DATABASE")});
        query->open();
    }
    QObject::connect(&mine, &fb::Query::aboutToClose, [&] { ++closing; });
    transaction.restart();
    EXPECT_EQ(closing, 1);
    EXPECT_FALSE(mine.isOpen());
    EXPECT_TRUE(theirs.isOpen());
    EXPECT_THROW(mine.field(QStringLiteral("N")), fb::Error);

    mine.setTransaction(other);
    mine.open();
    EXPECT_EQ(mine.field(QStringLiteral("N")).asInteger(), 1);
    other.commit();
    EXPECT_FALSE(theirs.isOpen());
    EXPECT_FALSE(mine.isOpen());
}

TEST_F(TransactionsTest, DisconnectRollsBackAndClosesEverything) {
    insert(transaction, QStringLiteral("lost"));
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT DOCUMENTO FROM EXTRATOS")});
    query.open();
    database.disconnect();
    EXPECT_FALSE(database.connected());
    EXPECT_FALSE(transaction.active());
    EXPECT_FALSE(query.isOpen());
    database.disconnect();  // twice is harmless

    database.connect();
    transaction.start();
    EXPECT_EQ(count(transaction), 0);
    query.open();  // prepared again on the new attachment
    EXPECT_EQ(query.rowCount(), 0);
}

// Whatever the failing statement had locked goes with its transaction: another connection then
// reserves the table at once, where it would wait for the lock and time out.
TEST_F(TransactionsTest, AFailedStatementRollsBackItsTransactionAndLeavesNoLock) {
    const struct {
        const char* name;
        QStringList sql;
        QVariant value;
        bool opens;
    } failures[] = {
        {"server refuses the value",
         {QStringLiteral("INSERT INTO EXTRATOS (DATA) VALUES (:X)")},
         QStringLiteral("31/02"),
         false},
        {"layer refuses the value",
         {QStringLiteral("INSERT INTO EXTRATOS (SITUACAO) VALUES (:X)")},
         QStringLiteral("CD"),
         false},
        {"cursor fails to open",
         {QStringLiteral("SELECT CAST(:X AS INTEGER) FROM EXTRATOS")},
         QStringLiteral("um"),
         true},
        {"statement does not prepare", {QStringLiteral("UPDATE EXTRATOS SET NADA = :X")}, 1, false},
    };
    fb::Database other;
    temp.connect(other);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        transaction.restart();
        insert(transaction, QStringLiteral("1"));  // takes the table's write lock
        fb::Query query(database, transaction);
        query.setSql(failure.sql);
        query.setParam(QStringLiteral("X"), failure.value);
        EXPECT_THROW(failure.opens ? query.open() : query.execSql(), fb::Error);
        EXPECT_FALSE(transaction.active());

        fb::Transaction reserving(other);
        EXPECT_NO_THROW(reserving.startReserving(QStringLiteral("EXTRATOS"), 1));
    }
    transaction.start();
    EXPECT_EQ(count(transaction), 0);
}

// A transaction that does not wait holds rows of its own; the write of a row another holds is
// refused, and the transaction goes on holding its rows. Any other failure still ends it.
TEST_F(TransactionsTest, AWriteRefusedByAnotherLockLeavesTheTransactionWithWhatItHolds) {
    insert(transaction, QStringLiteral("A"));
    insert(transaction, QStringLiteral("B"));
    transaction.commit();
    fb::Database other;
    temp.connect(other);
    const auto update = [](fb::Query& query, const char* document) {
        query.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = 'x' WHERE DOCUMENTO = :DOC")});
        query.setParam(QStringLiteral("DOC"), QString::fromLatin1(document));
        return query.execSqlUnlessLocked();
    };
    fb::Transaction holdingB(other);
    holdingB.startReadCommittedNoWait();
    fb::Query otherQuery(other, holdingB);
    ASSERT_TRUE(update(otherQuery, "B"));

    transaction.startReadCommittedNoWait();
    fb::Query query(database, transaction);
    ASSERT_TRUE(update(query, "A"));
    EXPECT_FALSE(update(query, "B"));
    EXPECT_TRUE(transaction.active());
    EXPECT_FALSE(update(otherQuery, "A"));  // still held
    EXPECT_TRUE(holdingB.active());

    query.setSql({QStringLiteral("UPDATE EXTRATOS SET NADA = 1")});
    EXPECT_THROW(query.execSqlUnlessLocked(), fb::Error);
    EXPECT_FALSE(transaction.active());
    EXPECT_TRUE(update(otherQuery, "A"));  // released with it
}

}  // namespace
