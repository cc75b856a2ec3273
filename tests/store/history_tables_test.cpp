// The optional history objects: what the module detects on new, old and upgraded databases, and
// scripts/upgrade.sql making an old database like a new one, however often it runs.
#include "store/history_tables.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "history_schema.h"
#include "temp_database.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDatabase;

store::HistoryTables detected(const TempDatabase& db, const QString& user = {}) {
    fb::Database database;
    db.connect(database);
    if (!user.isEmpty()) {
        // The embedded engine takes any name without a password, and checks its rights.
        database.disconnect();
        database.params() = QStringList{QStringLiteral("user_name=") + user};
        database.connect();
    }
    return store::readHistoryTables(database);
}

// Everything of the optional objects the engine keeps: columns with their types, indexes,
// sequences, the trigger's source and state, and the grants to the trigger.
QStringList metadata(const TempDatabase& db) {
    fb::Database database;
    db.connect(database);
    fb::Transaction transaction(database);
    transaction.start();
    fb::Query query(database, transaction);
    const QString optional = QStringLiteral(
        "('EXTRATO_OFX_FITID', 'EXTRATO_IMPORTACAO_TRAVAS', 'EXTRATO_IMPORTACOES', "
        "'EXTRATO_IMPORTACAO_LANCAMENTOS', 'EXTRATO_MARCACOES')");
    const QStringList statements{
        QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || ' ' ||"
            " COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) || ' ' ||"
            " RF.RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
            " WHERE RF.RDB$RELATION_NAME IN %1 ORDER BY 1")
            .arg(optional),
        // The statement table's indexes too: the script adds one to it.
        QStringLiteral(
            "SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || ' ' || TRIM(S.RDB$FIELD_NAME) || ' ' ||"
            " S.RDB$FIELD_POSITION FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
            " WHERE I.RDB$RELATION_NAME IN %1 OR I.RDB$RELATION_NAME = 'EXTRATOS' ORDER BY 1")
            .arg(optional),
        QStringLiteral(
            "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING WITH 'EXTRATO' ORDER BY 1"),
        QStringLiteral(
            "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' ||"
            " RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'EXTRATOS' ORDER BY 1"),
        QStringLiteral(
            "SELECT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES"
            " WHERE RDB$USER_TYPE = 2 ORDER BY 1")};
    QStringList lines;
    for (const QString& sql : statements) {
        query.setSql({sql});
        for (query.open(); !query.eof(); query.next()) lines << query.value(query.currentRow(), 0).toString();
        query.close();
    }
    return lines;
}

TEST(HistoryTables, DetectedOnNewAndMissingOnOldDatabases) {
    const TempDatabase fresh;
    EXPECT_TRUE(detected(fresh).imports);
    EXPECT_TRUE(detected(fresh).marks);

    const TempDatabase old;
    testsupport::dropHistoryObjects(old);
    old.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA"));
    EXPECT_FALSE(detected(old).imports);
    EXPECT_FALSE(detected(old).marks);

    // A trigger an administrator switched off records nothing: the marks' history is not offered.
    const TempDatabase switchedOff;
    switchedOff.exec(QStringLiteral("ALTER TRIGGER EXTRATOS_MARCACOES INACTIVE"));
    EXPECT_TRUE(detected(switchedOff).imports);
    EXPECT_FALSE(detected(switchedOff).marks);
}

TEST(HistoryTables, NeedTheRightsTheReadmeGrants) {
    const TempDatabase db;
    db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON EXTRATOS TO PUBLIC"));
    EXPECT_FALSE(detected(db, QStringLiteral("CAIXA")).imports);
    EXPECT_FALSE(detected(db, QStringLiteral("CAIXA")).marks);

    db.exec(QStringLiteral("GRANT SELECT ON EXTRATO_MARCACOES TO PUBLIC"));
    db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON EXTRATO_IMPORTACOES TO CAIXA"));
    db.exec(QStringLiteral("GRANT SELECT, INSERT ON EXTRATO_IMPORTACAO_LANCAMENTOS TO PUBLIC"));
    EXPECT_TRUE(detected(db, QStringLiteral("CAIXA")).marks);
    EXPECT_FALSE(detected(db, QStringLiteral("CAIXA")).imports) << "without the sequence";
    db.exec(QStringLiteral("GRANT USAGE ON SEQUENCE EXTRATO_IMPORTACOES_SEQ TO PUBLIC"));
    EXPECT_TRUE(detected(db, QStringLiteral("CAIXA")).imports);
    EXPECT_FALSE(detected(db, QStringLiteral("CONFERENTE")).imports) << "granted to CAIXA only";
}

TEST(UpgradeScript, MakesAnOldDatabaseLikeANewOneAndRunsTwiceHarmlessly) {
    const TempDatabase fresh;
    const QStringList expected = metadata(fresh);
    ASSERT_GT(expected.size(), 40);

    const TempDatabase old;
    testsupport::dropHistoryObjects(old);
    old.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA"));
    // An old database that already had the OFX table, with one of its ids, keeps both.
    old.exec(QStringLiteral("INSERT INTO EXTRATO_OFX_FITID (AG, CONTA, FITID) VALUES ('0001', '12345-6', 'F1')"));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const testsupport::IsqlRun upgrade = testsupport::runUpgradeScript(old);
        ASSERT_EQ(upgrade.exitCode, 0) << upgrade.output.toStdString();
        EXPECT_EQ(upgrade.output.trimmed(), QString());
        EXPECT_EQ(metadata(old), expected);
        EXPECT_TRUE(detected(old).imports);
        EXPECT_TRUE(detected(old).marks);
    }
    fb::Database database;
    old.connect(database);
    EXPECT_EQ(testsupport::scalar(database, QStringLiteral("SELECT COUNT(*) FROM EXTRATO_OFX_FITID")), 1);

    // So does a database that never had the OFX table nor the imports' turns per account.
    const TempDatabase older;
    testsupport::dropHistoryObjects(older);
    older.exec(QStringLiteral("DROP TABLE EXTRATO_OFX_FITID"));
    older.exec(QStringLiteral("DROP TABLE EXTRATO_IMPORTACAO_TRAVAS"));
    const testsupport::IsqlRun upgrade = testsupport::runUpgradeScript(older);
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.output.toStdString();
    EXPECT_EQ(metadata(older), expected);
}

}  // namespace
