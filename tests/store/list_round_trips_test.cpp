// The lists of histories and accounts over a real server, their round trips counted by a proxy
// between the window's query and the server: a list of many values costs a few, not one per value.
#include "delaying_proxy.h"
#include "temp_database.h"
#include "test_server.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_lists.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TestServer;

TEST(ListRoundTrips, AnIndexSkipOfTwoHundredValuesTakesAFewRoundTrips) {
    testsupport::TempDatabase db = TestServer::createDatabase();
    QStringList histories;
    for (int i = 0; i < 200; ++i) histories << QStringLiteral("HISTORICO %1").arg(i, 3, 10, QChar(u'0'));
    {
        testsupport::Session session(db);
        session.query.setSql({QStringLiteral("INSERT INTO EXTRATOS (HISTORICO, AG, CONTA) VALUES (:H, '0001', :C)")});
        for (int i = 0; i < 200; ++i) {
            // Each value twice, the twin with trailing blanks, so that a probe has rows to skip.
            for (const QString& spelling : {histories[i], histories[i] + QStringLiteral("  ")}) {
                session.query.setParam(QStringLiteral("H"), spelling);
                session.query.setParam(QStringLiteral("C"), QString::number(i % 7));
                session.query.execSql();
            }
        }
        session.transaction.commit();
    }
    const testsupport::DelayingProxy proxy(TestServer::address().section(u'/', 1).toInt());
    fb::Database database;
    db.connectThrough(proxy.port(), database);
    fb::Transaction general(database);
    fb::Query query(database, general);

    const long before = proxy.requests();
    EXPECT_EQ(store::distinctHistories(query, store::ListRead::IndexSkip, {}), histories);
    // The null probe and the values' block, each prepared, run and read, with the transaction's
    // restart; one probe per value took over 400.
    EXPECT_LE(proxy.requests() - before, 12);
    QStringList accounts;
    for (int i = 0; i < 7; ++i) accounts << QStringLiteral("0001 - %1").arg(i);
    EXPECT_EQ(store::distinctAccountKeys(query, store::ListRead::IndexSkip), accounts);
}

}  // namespace
