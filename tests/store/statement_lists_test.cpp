// The history list and the account keys read by index skip are the lists of a DISTINCT, on data
// full of values that sort or compare in surprising ways; and the capabilities behind the choice.
#include "qstring_printer.h"
#include "temp_database.h"

#include "firebird/query.h"
#include "store/statement_lists.h"
#include "store/table_indexes.h"

#include <gtest/gtest.h>

namespace {

using store::ListRead;
using testsupport::Charset;
using testsupport::Session;
using testsupport::TempDatabase;

// TAB is byte 9 and a blank is byte 32, so in a comparison padded with blanks this value falls
// before the empty text, while by bytes it comes after it.
const QString kTab = QStringLiteral("\tTAB NA FRENTE");
const QString kLongest = QString(30, u'Z');  // the column's full width: its successor is one longer

// Histories and accounts (AG, CONTA); a null QVariant stores NULL.
struct Row {
    // The defaults put a row that names only its history in account "0001 - 1", so such rows add
    // nothing new to the list of accounts.
    QVariant historico;
    QVariant ag = QStringLiteral("0001");
    QVariant conta = QStringLiteral("1");
};

// Stores all rows in one transaction, setting the three parameters anew for each row so that no
// value carries over from the row before. The commit is needed because the tests read through a
// session of their own, which would not see uncommitted rows.
void insert(const TempDatabase& db, const std::vector<Row>& rows) {
    Session session(db);
    session.query.setSql({QStringLiteral("INSERT INTO EXTRATOS (HISTORICO, AG, CONTA) VALUES (:H, :AG, :CONTA)")});
    for (const Row& row : rows) {
        session.query.setParam(QStringLiteral("H"), row.historico);
        session.query.setParam(QStringLiteral("AG"), row.ag);
        session.query.setParam(QStringLiteral("CONTA"), row.conta);
        session.query.execSql();
    }
    session.transaction.commit();
}

// Fifteen rows that must shrink to eleven histories: TARIFA occurs three times, once with trailing
// blanks, the TAB value twice, and the empty text once as such and once as three blanks. The row
// with a null AG has a null key, since joining texts with a NULL gives NULL. A row added here
// changes kHistories, kAccounts or both.
const std::vector<Row> kAwkward{
    {QStringLiteral("TARIFA")},
    {QStringLiteral("TARIFA  "), QStringLiteral("0001"), QStringLiteral("1  ")},
    {QStringLiteral("tarifa")},
    {QStringLiteral("Todos"), QStringLiteral("0002"), QStringLiteral("9")},
    {QVariant(), QVariant(), QStringLiteral("9")},
    {QStringLiteral(""), QStringLiteral("0002"), QStringLiteral("9")},
    {QStringLiteral("   "), QStringLiteral("0'3"), QStringLiteral("5")},
    {kTab, QStringLiteral("0001"), QStringLiteral("1A")},
    {QStringLiteral("D'AVILA PAGTO"), QStringLiteral("0001"), QStringLiteral("1a")},
    {QStringLiteral("Depósito")},
    {kLongest, QStringLiteral("0002"), QStringLiteral("")},
    {QStringLiteral("TARIFA")},
    {kTab},
    {QStringLiteral("TARIFA\tEXTRA")},
    {QStringLiteral("TARIFA \tNA")},
};

// By their bytes without trailing blanks: a null first (read as ""), then "" and its blank twin,
// a TAB after them though it compares below a blank, case twins apart, trailing blanks gone.
const QStringList kHistories{
    "", "", kTab, "D'AVILA PAGTO", "Depósito", "TARIFA", "TARIFA\tEXTRA", "TARIFA \tNA", "Todos", kLongest, "tarifa"};
// The first entry is the null key read as an empty text. "0'3 - 5" precedes "0001 - 1" because an
// apostrophe (byte 39) is below the digit 0 (byte 48). An empty CONTA makes "0002 - ", which loses
// its trailing blank and becomes "0002 -". CONTA "1" and "1  " give one key, but "1A" and "1a"
// stay two.
const QStringList kAccounts{"", "0'3 - 5", "0001 - 1", "0001 - 1A", "0001 - 1a", "0002 -", "0002 - 9"};

// The parameter is the way of reading, so each test of this suite holds both ways to the same
// expected lists.
class StatementLists : public testing::TestWithParam<ListRead> {};

TEST_P(StatementLists, HoldEveryValueOnceInTheIndexOrderWithoutTrailingBlanks) {
    TempDatabase db;
    insert(db, kAwkward);
    Session session(db);
    // Starts at -1 so that a callback that is never called cannot pass for a reported total.
    int total = -1;
    int calls = 0;
    EXPECT_EQ(
        store::distinctHistories(session.query, GetParam(), [&](int count, int done) { total = count, calls = done; }),
        kHistories);
    // Runs on the query the history list has just used, so that read must leave it fit for another
    // statement.
    EXPECT_EQ(store::distinctAccountKeys(session.query, GetParam()), kAccounts);
    // The callback overwrites both numbers, so these are the values of the last report, and calls
    // holds its done figure, not a tally of calls. The total counts the values of the list (11),
    // not the rows of the table (15).
    EXPECT_EQ(total, kHistories.size());
    EXPECT_EQ(calls, kHistories.size());
}

// Asks for the index skip directly. A fallback to another way of reading would return the same
// lists and pass unnoticed in the parameterised test above.
TEST(IndexSkip, ReadsTheAwkwardValuesWithoutFallingBack) {
    TempDatabase db;
    insert(db, kAwkward);
    Session session(db);
    EXPECT_EQ(store::listByIndexSkip(session.query, QStringLiteral("HISTORICO")), kHistories);
    // The key is an expression over two columns, not a column name, so the skip has to work with
    // either.
    EXPECT_EQ(store::listByIndexSkip(session.query, QLatin1String(store::kAccountKeySql)), kAccounts);
}

// A null is listed as an empty text, so a read that reported one without finding a null row would
// return one entry here instead of none.
TEST_P(StatementLists, OfAnEmptyTableAreEmpty) {
    TempDatabase db;
    Session session(db);
    EXPECT_TRUE(store::distinctHistories(session.query, GetParam()).isEmpty());
    EXPECT_TRUE(store::distinctAccountKeys(session.query, GetParam()).isEmpty());
}

// The last argument names the instances, which makes a failure show Distinct or IndexSkip instead
// of a bare number. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Reads, StatementLists, testing::Values(ListRead::Distinct, ListRead::IndexSkip),
                         [](const auto& info) { return info.param == ListRead::Distinct ? "Distinct" : "IndexSkip"; });

// What the choice rests on, read from each database's own definitions.
struct IndexCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and free of
    // blanks and punctuation.
    const char* name;
    QStringList changes;  // run on the schema of scripts/schema.sql
    Charset charset;
    bool historiesByIndex;
    bool accountsByIndex;
    // Here and in the two fields below, an empty text means that no suitable index is expected.
    const char* accountKeyIndex;
    const char* dateHistoryIndex;
    const char* accountDateHistoryIndex;
};

// Each case starts from a new database, so its changes do not reach the other cases.
class TableIndexes : public testing::TestWithParam<IndexCase> {};

TEST_P(TableIndexes, AreReadFromTheDatabasesDefinitions) {
    const IndexCase& c = GetParam();
    TempDatabase db(c.charset);
    // The order counts: OtherCollationAndCharset drops the table before creating it again and only
    // then adds its indexes.
    for (const QString& change : c.changes) db.exec(change);
    fb::Database database;
    db.connect(database);
    const store::TableIndexes indexes = store::readTableIndexes(database);
    // The two flags and the index names are separate findings. In TextsWithoutCharset both flags
    // are false although IDX_EXTRATOS_CONTA is still found by name.
    EXPECT_EQ(indexes.historiesByIndex, c.historiesByIndex);
    EXPECT_EQ(indexes.accountsByIndex, c.accountsByIndex);
    EXPECT_EQ(indexes.accountKeyIndex, QString::fromLatin1(c.accountKeyIndex));
    EXPECT_EQ(indexes.dateHistoryIndex, QString::fromLatin1(c.dateHistoryIndex));
    EXPECT_EQ(indexes.accountDateHistoryIndex, QString::fromLatin1(c.accountDateHistoryIndex));
}

// The expected values follow the order of the fields: two flags, then three names.
// OnlyCompoundOnes shows how exact the match is: HD begins with HISTORICO but has a second column,
// DHV has one column too many, ACD one too few, and CADH has AG and CONTA swapped, so none of them
// counts. OtherNamesAndSpelling shows what does not matter: the index's name, and the case, blanks
// and outer parentheses of the key's expression.
INSTANTIATE_TEST_SUITE_P(
    Schemas, TableIndexes,
    testing::Values(
        IndexCase{"AsTheSchemaMakesThem",
                  {},
                  Charset::Win1252,
                  true,
                  true,
                  "IDX_EXTRATOS_CONTA",
                  "IDX_EXTRATOS_DATA_HISTORICO",
                  "IDX_EXTRATOS_AG_CONTA_DATA"},
        IndexCase{"WithoutAny",
                  {"DROP INDEX IDX_EXTRATOS_HISTORICO", "DROP INDEX IDX_EXTRATOS_CONTA",
                   "DROP INDEX IDX_EXTRATOS_DATA_HISTORICO", "DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA"},
                  Charset::Win1252,
                  false,
                  false,
                  "",
                  "",
                  ""},
        IndexCase{"Inactive",
                  {"ALTER INDEX IDX_EXTRATOS_HISTORICO INACTIVE", "ALTER INDEX IDX_EXTRATOS_CONTA INACTIVE",
                   "ALTER INDEX IDX_EXTRATOS_AG_CONTA_DATA INACTIVE"},
                  Charset::Win1252,
                  false,
                  false,
                  "",
                  "IDX_EXTRATOS_DATA_HISTORICO",
                  ""},
        IndexCase{"Descending",
                  {"DROP INDEX IDX_EXTRATOS_HISTORICO", "CREATE DESCENDING INDEX IDX_H_DESC ON EXTRATOS (HISTORICO)"},
                  Charset::Win1252,
                  false,
                  true,
                  "IDX_EXTRATOS_CONTA",
                  "IDX_EXTRATOS_DATA_HISTORICO",
                  "IDX_EXTRATOS_AG_CONTA_DATA"},
        // AG and CONTA compared otherwise than the key's parts assume: the list reads by the key.
        IndexCase{"TextsWithoutCharset",
                  {},
                  Charset::None,
                  false,
                  false,
                  "IDX_EXTRATOS_CONTA",
                  "IDX_EXTRATOS_DATA_HISTORICO",
                  ""},
        IndexCase{"OtherCollationAndCharset",
                  {"DROP TABLE EXTRATOS",
                   "CREATE TABLE EXTRATOS (DATA DATE, HISTORICO VARCHAR(30) COLLATE PXW_INTL, AG VARCHAR(10), "
                   "CONTA VARCHAR(20) CHARACTER SET UTF8)",
                   "CREATE INDEX IDX_EXTRATOS_HISTORICO ON EXTRATOS (HISTORICO)",
                   "CREATE INDEX IDX_EXTRATOS_CONTA ON EXTRATOS COMPUTED BY (AG ||' - '|| CONTA)",
                   "CREATE INDEX ACDH ON EXTRATOS (AG, CONTA, DATA, HISTORICO)"},
                  Charset::Win1252,
                  false,
                  false,
                  "IDX_EXTRATOS_CONTA",
                  "",
                  ""},
        IndexCase{"OtherNamesAndSpelling",
                  {"DROP INDEX IDX_EXTRATOS_CONTA", "DROP INDEX IDX_EXTRATOS_DATA_HISTORICO",
                   "CREATE INDEX \"conta idx\" ON EXTRATOS COMPUTED BY ((ag||' - '||conta))",
                   "CREATE INDEX DH ON EXTRATOS (DATA, HISTORICO)", "DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA",
                   "CREATE INDEX \"ag conta\" ON EXTRATOS (AG, CONTA, DATA, HISTORICO)"},
                  Charset::Win1252,
                  true,
                  true,
                  "conta idx",
                  "DH",
                  "ag conta"},
        IndexCase{
            "OnlyCompoundOnes",
            {"DROP INDEX IDX_EXTRATOS_HISTORICO", "DROP INDEX IDX_EXTRATOS_DATA_HISTORICO",
             "CREATE INDEX HD ON EXTRATOS (HISTORICO, DATA)", "CREATE INDEX DHV ON EXTRATOS (DATA, HISTORICO, VALOR)",
             "DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA", "CREATE INDEX ACD ON EXTRATOS (AG, CONTA, DATA)",
             "CREATE INDEX CADH ON EXTRATOS (CONTA, AG, DATA, HISTORICO)"},
            Charset::Win1252,
            false,
            true,
            "IDX_EXTRATOS_CONTA",
            "",
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableIndexCache, ReadsOncePerAttachment) {
    TempDatabase db;
    TempDatabase other;
    // The two databases differ in this index, so an answer kept for one and handed out for the
    // other would be noticed.
    other.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_HISTORICO"));
    fb::Database database;
    fb::Database otherDatabase;
    db.connect(database);
    other.connect(otherDatabase);
    store::TableIndexCache cache;
    EXPECT_TRUE(cache.of(database).historiesByIndex);
    // Dropped through another connection while the cached one stays attached.
    db.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_HISTORICO"));
    // Still true though the index is gone: the answer comes from the first read. Code that uses
    // the cache must therefore expect an index changed during an attachment to go unnoticed.
    EXPECT_TRUE(cache.of(database).historiesByIndex);
    EXPECT_FALSE(cache.of(otherDatabase).historiesByIndex);
}

}  // namespace
