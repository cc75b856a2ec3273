// Texts through bound parameters keep every character, and reach the file as Windows-1252.
#include "db_fixture.h"

namespace {

// Each text must be distinct, as the test below finds each row by its text alone. The last one is
// a null QString.
const QStringList kTexts = {
    QStringLiteral("NÃO"),
    QStringLiteral("Cobrança"),
    QStringLiteral("Visanet-Função Crédito"),
    QStringLiteral("d'água 'entre' aspas"),
    QStringLiteral("hora: 10:30 :XOBS"),
    QStringLiteral("€ – “aspas” œ"),  // the code points where Windows-1252 and Latin-1 differ
    QString(),
};

class TextTest : public DatabaseTest {};

TEST_F(TextTest, BoundTextsRoundTripNextToLiteralsWithColonsAndApostrophes) {
    // The literal 'a:b''c' puts a colon and a doubled apostrophe next to real markers, so a
    // scanner that took :b for a parameter would fail here.
    fb::Query insert(database, transaction);
    insert.setSql({QStringLiteral("INSERT INTO EXTRATOS (HISTORICO, OBS, LOCALIZADO, AGO)"),
                   QStringLiteral("VALUES (:XHIST, :XOBS, 'NÃO', 'a:b''c')")});
    // The same query runs once per text, with both values replaced each time. "xobs" reaches :XOBS
    // because names match regardless of case. No current text exceeds 30 characters, so left(30)
    // cuts nothing yet.
    for (const QString& text : kTexts) {
        insert.setParam(QStringLiteral("XHIST"), text.left(30));
        insert.setParam(QStringLiteral("xobs"), text);
        insert.execSql();
    }
    // The commit ends the transaction, so it must be started again before the select can use it.
    transaction.commit();
    transaction.start();

    fb::Query select(database, transaction);
    select.setSql({QStringLiteral("SELECT HISTORICO, OBS, LOCALIZADO, AGO FROM EXTRATOS"),
                   QStringLiteral("WHERE OBS = :XOBS AND LOCALIZADO = 'NÃO' -- :XNOT")});
    // :XNOT stands in a comment and is not a parameter.
    EXPECT_EQ(select.paramNames(), QStringList{QStringLiteral("XOBS")});
    // Opening again runs the query with the new value. For the null QString, a row is found only
    // if it was bound as empty text both times: in SQL, NULL = NULL is not true.
    for (const QString& text : kTexts) {
        select.setParam(QStringLiteral("XOBS"), text);
        select.open();
        ASSERT_EQ(select.rowCount(), 1) << text.toStdString();
        EXPECT_EQ(select.field(QStringLiteral("OBS")).asString(), text);
        EXPECT_EQ(select.field(QStringLiteral("historico")).asString(), text.left(30));
        EXPECT_EQ(select.field(QStringLiteral("LOCALIZADO")).asString(), QStringLiteral("NÃO"));
        EXPECT_EQ(select.field(QStringLiteral("AGO")).asString(), QStringLiteral("a:b'c"));
    }
}

TEST_F(TextTest, AnEmptyTextIsNotNull) {
    fb::Query query(database, transaction);
    // The cast gives the parameter a type, which a bare :X under IS NULL would lack.
    query.setSql({QStringLiteral("SELECT IIF(CAST(:X AS VARCHAR(5)) IS NULL, 'null', 'empty') FROM RDB$DATABASE")});
    query.setParam(QStringLiteral("X"), QString(""));
    query.open();
    EXPECT_EQ(query.value(0, 0).toString(), QStringLiteral("empty"));
}

// A database created with character set NONE stores the attachment's bytes as they come.
class NoneCharsetTest : public DatabaseTest {
protected:
    NoneCharsetTest() : DatabaseTest(testsupport::Charset::None) {}
};

TEST_F(NoneCharsetTest, StoresWindows1252Bytes) {
    fb::Query insert(database, transaction);
    insert.setSql({QStringLiteral("INSERT INTO EXTRATOS (LOCALIZADO, HISTORICO) VALUES (:XL, :XH)")});
    insert.setParam(QStringLiteral("XL"), QStringLiteral("NÃO"));
    // The euro sign separates the encodings: it is byte 80 in Windows-1252 and absent from
    // Latin-1. The trailing blank must survive as well.
    insert.setParam(QStringLiteral("XH"), QStringLiteral("Função € "));
    insert.execSql();
    transaction.commit();
    transaction.start();

    // Casting to OCTETS returns the stored bytes undecoded, while the plain LOCALIZADO column
    // checks the decoding. "NÃO" takes three bytes in Windows-1252, with C3 for "Ã"; in UTF-8 it
    // would take four and not fit VARCHAR(3).
    fb::Query select(database, transaction);
    select.setSql(
        {QStringLiteral("SELECT CAST(LOCALIZADO AS VARCHAR(3) CHARACTER SET OCTETS) AS L,"),
         QStringLiteral("CAST(HISTORICO AS VARCHAR(30) CHARACTER SET OCTETS) AS H, LOCALIZADO FROM EXTRATOS")});
    select.open();
    EXPECT_EQ(select.value(0, 0).toByteArray(), QByteArray("N\xC3O"));
    EXPECT_EQ(select.value(0, 1).toByteArray(), QByteArray("Fun\xE7\xE3o \x80 "));
    EXPECT_EQ(select.field(QStringLiteral("LOCALIZADO")).asString(), QStringLiteral("NÃO"));
}

}  // namespace
