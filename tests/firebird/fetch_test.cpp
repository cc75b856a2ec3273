// Rows are read in chunks as they are needed, and a statement is prepared once per text.
#include "db_fixture.h"

#include "firebird/error.h"

#include <QLoggingCategory>

namespace {

// Checks how fb::Query delivers rows: which are in memory after open(), when more arrive, how each
// cell decodes and when a statement is prepared again. The fixture fills EXTRATOS with 5000 rows,
// i from 0 to 4999, with DOCUMENTO = i, VALOR = i / 2 and a hundred rows to each day from
// 2005-01-01, so in VALOR order a row's number tells its values. The rows are written through temp
// after the base class has started the transaction, which is therefore restarted to see them; a
// test that changes the schema through temp restarts it likewise.
class FetchTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        temp.exec(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 5000) DO BEGIN "
                           "INSERT INTO EXTRATOS (DATA, DOCUMENTO, VALOR) VALUES (DATE '2005-01-01' + :i / 100, "
                           ":i, :i * 0.5); i = i + 1; END END"));
        transaction.restart();
    }
};

// The 5000 rows come as one chunk of 1000 at open() and four later ones. The order is by VALOR
// because DOCUMENTO holds text, in which 10 sorts before 2.
TEST_F(FetchTest, OpensWithTheFirstChunkAndFetchesTheRestOnDemand) {
    int opened = 0;  // outlive the query, whose end emits too
    std::vector<std::pair<int, int>> fetched;
    std::vector<int> moved;
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT DOCUMENTO, VALOR FROM EXTRATOS ORDER BY VALOR")});
    QObject::connect(&query, &fb::Query::opened, [&] { ++opened; });
    QObject::connect(&query, &fb::Query::rowsFetched, [&](int from, int to) { fetched.emplace_back(from, to); });
    QObject::connect(&query, &fb::Query::currentRowChanged, [&](int row) { moved.push_back(row); });
    query.open();
    // A value read stays where it is while more rows arrive.
    const QVariant& firstDocument = query.value(0, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(query.rowCount(), fb::Query::kFetchChunk);
    EXPECT_FALSE(query.allFetched());
    // The first chunk is announced by opened alone; rowsFetched reports the later ones, giving the
    // first and last new row, both included.
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(moved, std::vector<int>{0});
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(query.field(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("0"));

    EXPECT_TRUE(query.fetchMore());
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0], std::make_pair(1000, 1999));
    EXPECT_EQ(query.rowCount(), 2000);

    // Row 2500 lies in the third chunk, so moveTo fetches rows 2000 to 2999 and stops there; its
    // VALOR is 2500 * 0.5 = 1250.
    ASSERT_TRUE(query.moveTo(2500));
    EXPECT_EQ(query.rowCount(), 3000);
    EXPECT_DOUBLE_EQ(query.field(QStringLiteral("VALOR")).asDouble(), 1250.0);
    EXPECT_EQ(moved.back(), 2500);

    ASSERT_TRUE(query.last());
    EXPECT_EQ(query.rowCount(), 5000);
    EXPECT_TRUE(query.allFetched());
    EXPECT_EQ(query.currentRow(), 4999);
    EXPECT_EQ(fetched.back(), std::make_pair(4000, 4999));
    // The four are 1000-1999, 2000-2999, 3000-3999 and 4000-4999. 5000 is an exact multiple of the
    // chunk, yet no empty chunk is announced at the end.
    EXPECT_EQ(fetched.size(), 4u);
    EXPECT_FALSE(query.next());
    EXPECT_TRUE(query.eof());
    EXPECT_FALSE(query.fetchMore());
    EXPECT_FALSE(query.moveTo(5000));
    EXPECT_EQ(query.value(4999, 0).toString(), QStringLiteral("4999"));
    EXPECT_EQ(firstDocument.toString(), QStringLiteral("0"));
    // A row number past the end reads as an invalid QVariant through either accessor and does not
    // throw.
    EXPECT_FALSE(query.value(5000, 0).isValid());
    EXPECT_FALSE(query.peekValue(5000, 0).isValid());
}

// Rows are kept packed until read: every column comes back whatever its neighbours hold, both
// read alone and with its row, in a statement without blobs (decoded when read) and in one with
// a text blob (decoded at the fetch), and in rows wider than one byte of null flags with texts at
// the edges of a one-byte and a two-byte length.
TEST_F(FetchTest, EveryColumnReadsBackWhateverItsNeighboursHold) {
    const QDate date(2024, 1, 2);
    // Firebird counts dates from 17 November 1858, so this one has a negative day number.
    const QDate old(1800, 3, 1);
    // SQL NULL reads as an invalid QVariant, distinct from the empty QString that a text column
    // can also hold.
    const QVariant null;
    // In the ten-column case the first row's only NULL is the ninth column, the first one past
    // eight flags, and the second row has NULLs on both sides of that edge. CHAR(3) comes back
    // padded, so 'x' is expected with two blanks after it.
    const struct {
        const char* name;
        QString sql;
        std::vector<std::vector<QVariant>> rows;
    } cases[] = {
        {"without blobs",
         QStringLiteral(
             "SELECT CAST('' AS VARCHAR(10)), CAST(1 AS INTEGER), CAST('x' AS CHAR(3)), CAST(0.5 AS DOUBLE PRECISION),"
             " DATE '2024-01-02', CAST('fim' AS VARCHAR(300)) FROM RDB$DATABASE UNION ALL"
             " SELECT NULL, NULL, NULL, NULL, NULL, 'só o último' FROM RDB$DATABASE UNION ALL"
             " SELECT 'Cobrança', -7, NULL, NULL, DATE '1800-03-01', NULL FROM RDB$DATABASE"),
         {{QString(""), qint64(1), QStringLiteral("x  "), 0.5, date, QStringLiteral("fim")},
          {null, null, null, null, null, QStringLiteral("só o último")},
          {QStringLiteral("Cobrança"), qint64(-7), null, null, old, null}}},
        {"with a text blob",
         QStringLiteral("SELECT CAST(NULL AS VARCHAR(5)), CAST('Função' AS BLOB SUB_TYPE TEXT), CAST(2 AS SMALLINT)"
                        " FROM RDB$DATABASE UNION ALL"
                        " SELECT 'abc', NULL, NULL FROM RDB$DATABASE"),
         {{null, QStringLiteral("Função"), qint64(2)}, {QStringLiteral("abc"), null, null}}},
        {"ten columns, long texts",
         QStringLiteral(
             "SELECT CAST(LPAD('', 255, 'a') AS VARCHAR(255)), CAST(LPAD('', 256, 'b') AS VARCHAR(300)),"
             " CAST(LPAD('', 299, 'ç') AS VARCHAR(300)), 1, 2, 3, 4, 5, CAST(NULL AS INTEGER), CAST('z' AS VARCHAR(256))"
             " FROM RDB$DATABASE UNION ALL"
             " SELECT NULL, '', NULL, 1, 2, 3, 4, 5, 9, NULL FROM RDB$DATABASE"),
         {{QString(255, u'a'), QString(256, u'b'), QString(299, u'ç'), qint64(1), qint64(2), qint64(3), qint64(4),
           qint64(5), null, QStringLiteral("z")},
          {null, QString(""), null, qint64(1), qint64(2), qint64(3), qint64(4), qint64(5), qint64(9), null}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fb::Query query(database, transaction);
        query.setSql({c.sql});
        query.open();
        ASSERT_EQ(query.rowCount(), int(c.rows.size()));
        for (int row = 0; row < query.rowCount(); ++row) {
            const auto& expected = c.rows[size_t(row)];
            // The single reads come first, before value() has touched the row; the second loop
            // then checks that reading through value() leaves what peekValue gives unchanged.
            for (int column = 0; column < int(expected.size()); ++column) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
                const QVariant alone = query.peekValue(row, column);
                // QVariant's equality converts between number types, so an int 1 would pass for a
                // qint64 1; the type is compared on its own.
                EXPECT_EQ(alone.metaType(), expected[size_t(column)].metaType()) << alone.typeName();
                EXPECT_EQ(alone, expected[size_t(column)]);
            }
            for (int column = 0; column < int(expected.size()); ++column) {
                EXPECT_EQ(query.value(row, column), expected[size_t(column)]);
                EXPECT_EQ(query.peekValue(row, column), expected[size_t(column)]);
            }
        }
    }
}

TEST_F(FetchTest, NextWalksAcrossChunksToTheEnd) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT VALOR FROM EXTRATOS WHERE DATA >= :D ORDER BY VALOR")});
    // Day 20 after 2005-01-01 begins at i = 20 * 100 = 2000, which leaves i = 2000 to 4999.
    query.setParam(QStringLiteral("D"), QDate(2005, 1, 21));  // the last 3000 rows
    query.open();
    int rows = 0;
    double sum = 0;
    // No explicit fetch is made: next() has to bring in the following chunk itself when it leaves
    // rows 999 and 1999.
    for (bool more = query.first(); more; more = query.next()) {
        ++rows;
        sum += query.field(QStringLiteral("VALOR")).asDouble();
    }
    EXPECT_EQ(rows, 3000);
    // First plus last, times half the count, times 0.5 for VALOR: 6999 * 1500 * 0.5 = 5,249,250. A
    // row skipped or read twice at a chunk's edge would change it.
    EXPECT_DOUBLE_EQ(sum, (2000 + 4999) * 3000 / 2 * 0.5);
    EXPECT_TRUE(query.eof());
    // The failed next() sets eof but leaves the cursor on the last row, not one past it.
    EXPECT_EQ(query.currentRow(), 2999);
}

// Open and at its end at once: with no row the cursor is -1, every move fails and a field still
// answers, as null.
TEST_F(FetchTest, AnEmptyResultIsAtItsEnd) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT VALOR FROM EXTRATOS WHERE VALOR < 0")});
    query.open();
    EXPECT_TRUE(query.isOpen());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.currentRow(), -1);
    EXPECT_EQ(query.rowCount(), 0);
    EXPECT_FALSE(query.first());
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.last());
    EXPECT_TRUE(query.field(QStringLiteral("VALOR")).isNull());
}

TEST_F(FetchTest, AProcedureCallGivesItsOutputRowAndAnInsertNone) {
    temp.exec(
        QStringLiteral("CREATE PROCEDURE DOBRAR (N INTEGER) RETURNS (DOBRO INTEGER) AS BEGIN DOBRO = 2 * N; END"));
    // The procedure was created after this transaction began, so a new one is needed to call it.
    transaction.restart();
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("EXECUTE PROCEDURE DOBRAR :N")});
    query.setParam(QStringLiteral("N"), 21);
    query.open();
    EXPECT_EQ(query.rowCount(), 1);
    EXPECT_TRUE(query.allFetched());
    EXPECT_EQ(query.field(QStringLiteral("DOBRO")).asInteger(), 42);

    query.setSql({QStringLiteral("INSERT INTO EXTRATOS (DOCUMENTO) VALUES ('x')")});
    // open() needs a statement that returns rows. The refusal also leaves the query closed, so the
    // procedure's row from before is not taken for a result of the insert.
    EXPECT_THROW(query.open(), fb::Error);
    EXPECT_FALSE(query.isOpen());
}

// Each prepare logs the statement's text once, and never a bound value.
TEST_F(FetchTest, PreparesOncePerTextAcrossTransactionsAndLogsNoValues) {
    // Static because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing; cleared because it outlives one run of the test.
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("extratos.sql.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArray(context.category) == "extratos.sql") logged << message;
        });

    fb::Transaction other(database);
    fb::Query query(database, transaction);
    const QStringList sql{QStringLiteral("SELECT COUNT(*) FROM EXTRATOS"), QStringLiteral("WHERE DOCUMENTO = :DOC")};
    // The passes use transaction, other, transaction. Neither the change of transaction nor setSql
    // with an equal text may cause a second prepare; only the different select after the loop
    // does.
    for (int i = 0; i < 3; ++i) {
        query.setTransaction(i % 2 ? other : transaction);
        query.transaction().restart();
        query.setSql(sql);
        query.setParam(QStringLiteral("DOC"), QStringLiteral("segredo-%1").arg(i));
        query.open();
        EXPECT_EQ(query.value(0, 0).toInt(), 0);
    }
    query.setSql({QStringLiteral("SELECT 1 FROM RDB$DATABASE")});
    query.open();

    // Put back before the checks, since a failing ASSERT leaves the function at once and would
    // keep the handler for the tests that follow.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(logged.size(), 2);
    // The lines are joined by a newline and the named parameter appears as the ? that is prepared,
    // so the bound text has no place in the log.
    EXPECT_EQ(logged[0], QStringLiteral("SELECT COUNT(*) FROM EXTRATOS\nWHERE DOCUMENTO = ?"));
    EXPECT_FALSE(logged.join(u' ').contains(QStringLiteral("segredo")));
}

}  // namespace
