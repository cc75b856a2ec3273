// Column types decoded into QVariant values, bound values converted by the server, and the
// readings of a field.
#include "db_fixture.h"

#include "platform/app_error.h"
#include "platform/formatting.h"

namespace {

// An SQL expression and the QVariant it must decode to. The type held by the expected value
// matters as much as the value, since both are compared.
struct Decoded {
    const char* name;
    const char* expression;
    QVariant expected;
};

// Integer columns of each width come back as qint64, and scaled NUMERIC columns as double.
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a BIGINT that passed through one
// would come back changed. A null decodes to an invalid QVariant, whatever the column's type.
const Decoded kDecoded[] = {
    {"char_keeps_blanks", "CAST('ab' AS CHAR(4))", QStringLiteral("ab  ")},
    {"varchar", "CAST('Cobrança' AS VARCHAR(20))", QStringLiteral("Cobrança")},
    {"smallint", "CAST(-7 AS SMALLINT)", qint64(-7)},
    {"integer", "CAST(2147483647 AS INTEGER)", qint64(2147483647)},
    {"bigint", "CAST(9007199254740993 AS BIGINT)", qint64(9007199254740993LL)},
    {"count", "COUNT(*)", qint64(1)},
    {"numeric_short", "CAST(-12.5 AS NUMERIC(4,1))", -12.5},
    {"numeric_long", "CAST(1234567.89 AS NUMERIC(9,2))", 1234567.89},
    {"numeric_int64", "CAST(123456789012.3456 AS NUMERIC(18,4))", 123456789012.3456},
    {"float", "CAST(0.5 AS FLOAT)", 0.5},
    {"double", "CAST(1.1 AS DOUBLE PRECISION)", 1.1},
    {"date", "DATE '2005-01-31'", QDate(2005, 1, 31)},
    {"date_before_origin", "DATE '1800-03-01'", QDate(1800, 3, 1)},
    {"time", "TIME '13:45:10.250'", QTime(13, 45, 10, 250)},
    {"timestamp", "TIMESTAMP '2024-02-29 23:59:58.5'", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500))},
    {"boolean", "TRUE", true},
    {"text_blob", "CAST('Função' AS BLOB SUB_TYPE TEXT)", QStringLiteral("Função")},
    {"null", "CAST(NULL AS INTEGER)", QVariant()},
};

void PrintTo(const Decoded& decoded, std::ostream* out) { *out << decoded.expression; }

// DatabaseTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class DecodeTest : public DatabaseTest, public testing::WithParamInterface<Decoded> {};

TEST_P(DecodeTest, GivesTheValueOfItsType) {
    // RDB$DATABASE holds exactly one row, so the expression is evaluated once and COUNT(*) gives
    // 1.
    const QVariant value = scalar(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(GetParam().expression));
    // QVariant compares numbers across types, so qint64(1) would equal 1.0. The type needs a check
    // of its own.
    EXPECT_EQ(value.metaType(), GetParam().expected.metaType()) << value.typeName();
    EXPECT_EQ(value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Types, DecodeTest, testing::ValuesIn(kDecoded),
                         [](const testing::TestParamInfo<Decoded>& info) { return std::string(info.param.name); });

class BindTest : public DatabaseTest {};

// Each value goes in with its own type; the server converts it to the column's.
TEST_F(BindTest, ServerConvertsBoundValuesToTheColumnTypes) {
    fb::Query insert(database, transaction);
    insert.setSql({QStringLiteral("INSERT INTO EXTRATOS (DATA, VALOR, DOCUMENTO, OBS) VALUES (:D, :V, :DOC, :OBS)")});
    // The first three members are what is bound, the rest what the typed columns must give back.
    struct Row {
        QVariant date, value, document;
        QDate expectedDate;
        double expectedValue;
        QString expectedDocument;
    };
    // The second row binds a date-time, a text and an integer where the columns want a date, a
    // number and a text: "99.5" must be read as 99.5 and 77 as "77". "00012" must keep its zeros,
    // so it may not pass through a number.
    const Row rows[] = {
        {QDate(2005, 1, 31), 1234.56, QStringLiteral("00012"), QDate(2005, 1, 31), 1234.56, QStringLiteral("00012")},
        {QDateTime(QDate(2005, 2, 1), QTime(0, 0)), QStringLiteral("99.5"), qint64(77), QDate(2005, 2, 1), 99.5,
         QStringLiteral("77")},
        {QStringLiteral("2005-02-02"), 42, QStringLiteral("ABC-1"), QDate(2005, 2, 2), 42, QStringLiteral("ABC-1")},
    };
    // OBS holds the row's index and is the sort key of the select below. It sorts as text, so the
    // order holds only for single digits: with eleven rows, "10" would come before "2".
    for (int i = 0; i < 3; ++i) {
        insert.setParam(QStringLiteral("D"), rows[i].date);
        insert.setParam(QStringLiteral("V"), rows[i].value);
        insert.setParam(QStringLiteral("DOC"), rows[i].document);
        insert.setParam(QStringLiteral("OBS"), QString::number(i));
        insert.execSql();
    }
    fb::Query select(database, transaction);
    select.setSql({QStringLiteral("SELECT DATA, VALOR, DOCUMENTO FROM EXTRATOS ORDER BY OBS")});
    select.open();
    ASSERT_EQ(select.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // field() reads the current row, so the query is moved to each row first.
        ASSERT_TRUE(select.moveTo(i));
        EXPECT_EQ(select.field(QStringLiteral("DATA")).asDate(), rows[i].expectedDate) << i;
        EXPECT_DOUBLE_EQ(select.field(QStringLiteral("VALOR")).asDouble(), rows[i].expectedValue) << i;
        EXPECT_EQ(select.field(QStringLiteral("DOCUMENTO")).asString(), rows[i].expectedDocument) << i;
    }
}

TEST_F(BindTest, NullAndUnboundParametersAreNull) {
    fb::Query query(database, transaction);
    // The weights 1, 10 and 100 make each digit of the sum tell whether one parameter was null;
    // 111 means all three were.
    query.setSql(
        {QStringLiteral("SELECT IIF(CAST(:A AS DATE) IS NULL, 1, 0) + IIF(CAST(:B AS INTEGER) IS NULL, 10, 0)"),
         QStringLiteral("+ IIF(CAST(:C AS VARCHAR(5)) IS NULL, 100, 0) FROM RDB$DATABASE")});
    // Each call opens the query again, so it sees the parameters as they stand at that moment.
    const auto result = [&] {
        query.open();
        return query.value(0, 0).toInt();
    };
    query.setParam(QStringLiteral("A"), QDate(2005, 1, 31));
    query.setParam(QStringLiteral("B"), 5);
    query.setParam(QStringLiteral("C"), QStringLiteral("x"));
    EXPECT_EQ(result(), 0);
    // B and C keep their values between runs, so only A's digit changes.
    query.setParam(QStringLiteral("A"), QVariant());
    EXPECT_EQ(result(), 1);
    query.setParam(QStringLiteral("A"), QDate());  // an invalid date means no date
    EXPECT_EQ(result(), 1);
    // After clearing, nothing is bound, and an unbound parameter goes in as null instead of
    // failing.
    query.clearParams();
    EXPECT_EQ(result(), 111);
}

TEST_F(BindTest, ARepeatedNameGetsTheValueAtEveryPosition) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT CAST(:X AS INTEGER) + CAST(:Y AS INTEGER) * CAST(:x AS INTEGER)"),
                  QStringLiteral("FROM RDB$DATABASE")});
    // The query lists each name once, in order of first appearance, unlike the scanner's list,
    // which repeats them.
    EXPECT_EQ(query.paramNames(), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    query.setParam(QStringLiteral("x"), 3);
    query.setParam(QStringLiteral("Y"), 10);
    query.open();
    // 3 + 10 * 3 = 33. Had the second :x been left null, the whole sum would be null and read as
    // 0.
    EXPECT_EQ(query.value(0, 0).toInt(), 33);
}

class FieldTest : public DatabaseTest {};

TEST_F(FieldTest, ReadsValuesAsTheAskedTypeAndNullsAsEmpty) {
    fb::Query query(database, transaction);
    query.setSql({QStringLiteral("SELECT DATE '2005-01-31' AS D, CAST(1234.5 AS DOUBLE PRECISION) AS V,"),
                  QStringLiteral("TIMESTAMP '2005-01-31 10:20:30' AS T, '42' AS S, 'x' AS X,"),
                  QStringLiteral("CAST(NULL AS DOUBLE PRECISION) AS N FROM RDB$DATABASE")});
    query.open();
    // Looks the column up on every call; "d" and "D" find the same one.
    const auto field = [&](const char* name) { return query.field(QString::fromLatin1(name)); };
    EXPECT_EQ(field("d").asString(), QStringLiteral("31/01/2005"));
    EXPECT_EQ(field("D").asDateTime(), QDateTime(QDate(2005, 1, 31), QTime(0, 0)));
    EXPECT_EQ(field("V").asString(), QStringLiteral("1234,5"));
    // 1234.5 separates the ways of rounding: halves go away from zero to 1235, where cutting off
    // or rounding to even would give 1234.
    EXPECT_EQ(field("V").asInteger(), 1235);
    EXPECT_EQ(field("T").asDate(), QDate(2005, 1, 31));
    // The expected text comes from the platform's own formatter, so the test follows that format
    // if it changes.
    EXPECT_EQ(field("T").asString(), platform::formatLogDateTime(QDateTime(QDate(2005, 1, 31), QTime(10, 20, 30))));
    EXPECT_EQ(field("S").asInteger(), 42);
    EXPECT_DOUBLE_EQ(field("S").asDouble(), 42.0);
    // Text that is no number, and a date asked for as a number, throw instead of reading as 0.
    EXPECT_THROW(field("X").asDouble(), platform::ConversionError);
    EXPECT_THROW(field("D").asDouble(), platform::ConversionError);

    // A null reads as the empty value of the asked type, so a null and a real 0 look the same
    // through asDouble(); only isNull() tells them apart. For dates the empty value is the
    // platform's origin, not an invalid date.
    EXPECT_TRUE(field("N").isNull());
    EXPECT_FALSE(field("V").isNull());
    EXPECT_EQ(field("N").asString(), QString());
    EXPECT_EQ(field("N").asDouble(), 0.0);
    EXPECT_EQ(field("N").asInteger(), 0);
    EXPECT_EQ(field("N").asDateTime(), platform::dateTimeOrigin());
    EXPECT_EQ(field("N").asDate(), platform::dateTimeOrigin().date());
}

}  // namespace
