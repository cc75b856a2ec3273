// One-shot values on a private connection cloned from the caller's.
#include "temp_database.h"
#include "test_server.h"

#include "firebird/database.h"
#include "firebird/error.h"
#include "platform/formatting.h"
#include "store/scalar_queries.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDatabase;
using testsupport::TestServer;

// %1 takes the column to read and :XCONTA the account key, compared as one text: AG 0'1 with CONTA
// 9 is found as "0'1 - 9".
const QString kBase = QStringLiteral("SELECT %1 FROM EXTRATO_SALDOS WHERE AG ||' - '|| CONTA = :XCONTA");

TEST(ScalarQueries, ReadTheFirstColumnAndZeroForNoRowOrNull) {
    TempDatabase db;
    // The doubled quote stores AG as 0'1, so a key pasted into the statement's text instead of
    // bound as a parameter would break it. SALDO_ANTERIOR is NULL to give a row that exists but
    // has no value.
    db.exec(
        QStringLiteral("INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE) "
                       "VALUES ('0''1', '9', 1234.5, NULL, DATE '2026-11-30')"));
    fb::Database source;
    db.connect(source);
    const QVariantList account{QStringLiteral("0'1 - 9")};
    // No row has CONTA 8, so this key gives an empty result, as opposed to the NULL in a row that
    // is found.
    const QVariantList nobody{QStringLiteral("0'1 - 8")};

    EXPECT_DOUBLE_EQ(store::QueryFloat(source, kBase.arg("SALDO"), account), 1234.5);
    // DATA_BASE was stored from a plain date, so the value must come back as midnight of that day.
    EXPECT_EQ(store::QueryDateTime(source, kBase.arg("DATA_BASE"), account),
              QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(store::QueryFloat(source, kBase.arg("SALDO_ANTERIOR"), account), 0.0);
    EXPECT_DOUBLE_EQ(store::QueryFloat(source, kBase.arg("SALDO"), nobody), 0.0);
    // A missing row gives the program's zero date, not an invalid QDateTime, in step with the 0.0
    // of the number reads above.
    EXPECT_EQ(store::QueryDateTime(source, kBase.arg("DATA_BASE"), nobody), platform::dateTimeOrigin());
    // The caller's own connection is neither used nor needed.
    EXPECT_TRUE(source.connected());
}

TEST(ScalarQueries, ClonesTheNameAndEveryParameterLineAndLeavesNothingOpen) {
    const TempDatabase db = TestServer::createDatabase();
    db.exec(QStringLiteral("INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO) VALUES ('1', '2', 7)"));
    fb::Database source;
    // The source gets its name and parameters but is never connected, so the private connection
    // can only be built from these settings.
    source.setDatabaseName(db.connectionString());
    source.params() = db.params();

    EXPECT_DOUBLE_EQ(store::QueryFloat(source, kBase.arg("SALDO"), {QStringLiteral("1 - 2")}), 7.0);
    // The value was read, yet the source is still closed: the call must not open it on the
    // caller's behalf.
    EXPECT_FALSE(source.connected());
    EXPECT_EQ(TestServer::attachmentCount(db.connectionString()), 0);
}

TEST(ScalarQueries, ConnectionAndStatementErrorsReachTheCallerWithNothingLeftOpen) {
    const TempDatabase db = TestServer::createDatabase();
    fb::Database source;
    source.params() = db.params();

    // The parameters stay valid and only the name is wrong, so the failure comes from connecting,
    // before any statement is prepared.
    source.setDatabaseName(db.connectionString() + QStringLiteral(".missing"));
    EXPECT_THROW(store::QueryFloat(source, kBase.arg("SALDO"), {QStringLiteral("x")}), fb::Error);

    source.setDatabaseName(db.connectionString());
    try {
        // With the right name back the connection opens and the statement itself fails. A try
        // block stands here in place of EXPECT_THROW because the message is checked too: it must
        // still name the bad column.
        store::QueryDateTime(source, QStringLiteral("SELECT NO_SUCH_COLUMN FROM EXTRATO_SALDOS"), {});
        FAIL() << "a bad statement must raise";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("NO_SUCH_COLUMN"))) << error.message().toStdString();
    }
    // Counted on the server after both failures, so a connection left open by the error path would
    // show up here.
    EXPECT_EQ(TestServer::attachmentCount(db.connectionString()), 0);
}

}  // namespace
