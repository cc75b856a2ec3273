// The general query's short read: it sees what others committed, and a failure leaves neither a
// cursor nor a transaction behind.
#include "temp_database.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"
#include "store/statement_sql.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testsupport::Session;
using testsupport::TempDatabase;

// A COUNT without grouping returns exactly one row, even for an account with no entries, so the
// reader below needs no check for an empty result.
const QStringList kCountOfAccount{QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS WHERE ") +
                                  store::accountCondition()};
// The name must match the parameter in accountCondition(). The key is the one that AG '0001' and
// CONTA '1' make together.
const store::SqlBindings kAccount{{QStringLiteral("XCONTA"), QStringLiteral("0001 - 1")}};

// The reader that the calls below receive. It returns a plain number, which stays valid once the
// query is closed.
qint64 count(fb::Query& query) { return query.field(QStringLiteral("QTD")).asInteger(); }

TEST(GeneralQuery, AFreshReadSeesWhatAnotherTransactionCommittedSinceTheLastOne) {
    const TempDatabase db;
    Session session(db);
    // Besides checking the empty table, this leaves a transaction running whose snapshot is older
    // than the insert that follows.
    EXPECT_EQ(store::readFresh(session.query, kCountOfAccount, kAccount, count), 0);
    db.exec(QStringLiteral("INSERT INTO EXTRATOS (AG, CONTA, VALOR) VALUES ('0001', '1', 1)"));
    // Without the restart the snapshot still holds the table as it was.
    EXPECT_EQ(store::readStatement(session.query, kCountOfAccount, kAccount, count), 0);
    // The same statement and values now give 1, because this read begins with a new snapshot.
    EXPECT_EQ(store::readFresh(session.query, kCountOfAccount, kAccount, count), 1);
    EXPECT_FALSE(session.query.isOpen());
}

TEST(GeneralQuery, AFailedReadClosesTheQueryAndAFailedStatementEndsItsTransaction) {
    const TempDatabase db;
    Session session(db);
    // Here the statement succeeds and the reader throws. The exception arrives with its own type,
    // the query is closed, and the transaction stays active because nothing failed in the
    // database.
    EXPECT_THROW(store::readFresh(session.query, kCountOfAccount, kAccount,
                                  [](fb::Query&) -> qint64 { throw std::runtime_error("read failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(session.query.isOpen());
    EXPECT_TRUE(session.transaction.active());

    // Now the statement itself fails, on the same query as before. The error arrives as an
    // AppError and the reader has nothing to read.
    EXPECT_THROW(store::readFresh(session.query, {QStringLiteral("SELECT NO_SUCH_COLUMN FROM EXTRATOS")}, {}, count),
                 platform::AppError);
    EXPECT_FALSE(session.query.isOpen());
    // Unlike after the reader's failure, the transaction has ended, so the next read has to start
    // one.
    EXPECT_FALSE(session.transaction.active());
}

}  // namespace
