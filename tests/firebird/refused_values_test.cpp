// Texts a parameter or the attachment cannot hold are refused before anything is sent, with a
// message naming the field, its length and its limit, or the characters; what fits is stored
// whole, in WIN1252 and in UTF8 databases alike.
#include "db_fixture.h"

#include "errors/clerk_message.h"
#include "firebird/error.h"

namespace {

using testsupport::Charset;

// Checks what becomes of texts at and beyond the limits of EXTRATOS's columns: too long, padded
// with blanks, exactly fitting, or with characters the attachment's character set lacks. The tests
// share this insert, bind only the parameters they need and leave the others unset. Refusals are
// expected as fb::RefusedValue from execSql(), after which a count in a restarted transaction
// shows that no row was stored. The tables of cases feed parameterized fixtures, which choose the
// database's character set in their constructors.
const QStringList kInsert{
    QStringLiteral("INSERT INTO EXTRATOS (HISTORICO, DOCUMENTO, AG, CONTA, AGO, LOCALIZADO, OBS)"),
    QStringLiteral("VALUES (:XHISTORICO, :XDOCUMENTO, :XAG, :XCONTA, :XAGO, :XLOCALIZADO, :XOBS)")};

// In HistoryThatWrapped the text has 4 + 65,536 = 65,540 characters, which in 16 bits is 4: a cut
// length would let CHEQ through as a valid history. The message must therefore give the full
// count.
struct TooLong {
    // Becomes part of the test's name, so it holds only letters and digits and must be unique in
    // the table.
    const char* name;
    const char* parameter;
    // Trailing blanks do not save a text with something after them: TARIFA, 40 blanks and X count
    // 6 + 40 + 1 = 47. A tab is not a blank either, hence 4 + 8 + 1 = 13 for the branch.
    QString value;
    QString message;
};

// Around the 16-bit length of a message's VARCHAR: 65,536 and more wrapped to a short text.
const TooLong kTooLong[] = {
    {"HistoryOneOverItsColumn", "XHISTORICO", QString(31, u'H'), "o histórico tem 31 caracteres; o máximo é 30."},
    {"HistoryThatWrapped", "XHISTORICO", "CHEQ" + QString(65536, u'9'),
     "o histórico tem 65.540 caracteres; o máximo é 30."},
    {"BranchThatWrapped", "XAG", "99" + QString(65536, u'0'), "a agência tem 65.538 caracteres; o máximo é 10."},
    {"DocumentOfExactly65536", "XDOCUMENTO", QString(65536, u'7'), "o documento tem 65.536 caracteres; o máximo é 20."},
    {"AccountOf32767", "XCONTA", QString(32767, u'1'), "a conta tem 32.767 caracteres; o máximo é 20."},
    {"OriginOf65535", "XAGO", QString(65535, u'2'), "a A.G. origem tem 65.535 caracteres; o máximo é 10."},
    {"LocatedMarkTalvez", "XLOCALIZADO", QStringLiteral("talvez"),
     "o campo localizado tem 6 caracteres; o máximo é 3."},
    {"NoteOfAccentedLetters", "XOBS", QString(301, u'ç'), "a observação tem 301 caracteres; o máximo é 300."},
    // Only blanks past the width are dropped: a letter after them is refused with the whole count.
    {"HistoryPaddedThenALetter", "XHISTORICO", "TARIFA" + QString(40, u' ') + u'X',
     "o histórico tem 47 caracteres; o máximo é 30."},
    {"BranchWithATabPastTheWidth", "XAG", "0001" + QString(8, u' ') + u'\t',
     "a agência tem 13 caracteres; o máximo é 10."},
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const TooLong& c, std::ostream* out) { *out << c.name; }

class RefusedValues : public DatabaseTest, public testing::WithParamInterface<std::tuple<Charset, TooLong>> {
protected:
    // The character set has to be known here, since the base class creates the database in its
    // constructor; GoogleTest sets the parameter before it builds the fixture.
    RefusedValues() : DatabaseTest(std::get<0>(GetParam())) {}
};

TEST_P(RefusedValues, ATextLongerThanItsParameterIsRefusedBeforeAnythingIsSent) {
    const TooLong& c = std::get<1>(GetParam());
    fb::Query insert(database, transaction);
    insert.setSql(kInsert);
    // Binding accepts any length. The check comes at execSql(), which is why only that call stands
    // in the try.
    insert.setParam(QString::fromLatin1(c.parameter), c.value);
    try {
        insert.execSql();
        FAIL() << "stored";
    } catch (const fb::RefusedValue& error) {
        EXPECT_EQ(errors::clerkMessage(error), c.message);
        EXPECT_EQ(error.parameterName(), QLatin1String(c.parameter));
        EXPECT_EQ(error.kind(), fb::ErrorKind::RefusedValue);
        // Codes come from the engine, so an empty list shows that the client itself refused the
        // text.
        EXPECT_TRUE(error.codes().empty()) << "the server's own error: the value was sent";
    }
    transaction.restart();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")).toInt(), 0);
}

// Each of the ten texts runs under both character sets and must give the same message, as the
// limits count characters and not bytes.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedValues,
                         testing::Combine(testing::Values(Charset::Win1252, Charset::Utf8),
                                          testing::ValuesIn(kTooLong)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Charset::Utf8 ? "Utf8_" : "Win1252_") +
                                    std::get<1>(info.param).name;
                         });

class Limits : public DatabaseTest, public testing::WithParamInterface<Charset> {
protected:
    Limits() : DatabaseTest(GetParam()) {}

    // Relies on the test having stored exactly one row, which scalar checks. The column goes into
    // the text because a name cannot be a parameter.
    QString stored(const QString& column) {
        return scalar(QStringLiteral("SELECT %1 FROM EXTRATOS").arg(column)).toString();
    }
};

TEST_P(Limits, TextsOfExactlyTheirColumnsLengthAreStoredWhole) {
    // 15 characters and 15 more make 30, the column's width. In UTF-8 the 18 accented letters take
    // two bytes each, 48 in all, so a limit counted in bytes would refuse it.
    const QString history = QStringLiteral("Função Crédito ") + QString(15, u'é');
    // 299 + 1 = 300 characters. The euro sign is in Windows-1252 but not in Latin-1, so a Latin-1
    // conversion would lose it.
    const QString note = QString(299, u'ã') + u'€';
    fb::Query insert(database, transaction);
    insert.setSql(kInsert);
    insert.setParam(QStringLiteral("XHISTORICO"), history);
    insert.setParam(QStringLiteral("XOBS"), note);
    insert.setParam(QStringLiteral("XLOCALIZADO"), QStringLiteral("NÃO"));
    insert.execSql();
    transaction.commit();
    transaction.start();
    EXPECT_EQ(stored(QStringLiteral("HISTORICO")), history);
    EXPECT_EQ(stored(QStringLiteral("OBS")), note);
    EXPECT_EQ(stored(QStringLiteral("LOCALIZADO")), QStringLiteral("NÃO"));
}

// Banks pad their fields wider than the columns; the server stores such a text cut to the width.
TEST_P(Limits, BlanksPastAColumnsWidthAreDroppedAsTheServerDropsThem) {
    const struct {
        const char* parameter;
        const char* column;
        QString text;
        int width;
    } columns[] = {
        {"XHISTORICO", "HISTORICO", QStringLiteral("TARIFA"), 30},
        {"XDOCUMENTO", "DOCUMENTO", QStringLiteral("778899"), 20},
        {"XAG", "AG", QStringLiteral("0001"), 10},
        {"XCONTA", "CONTA", QStringLiteral("12345-6"), 20},
        {"XAGO", "AGO", QStringLiteral("0000"), 10},
        {"XOBS", "OBS", QStringLiteral("conferido ção"), 300},
        {"XLOCALIZADO", "LOCALIZADO", QStringLiteral("NÃO"), 3},
    };
    fb::Query insert(database, transaction);
    insert.setSql(kInsert);
    // Every text goes in with 40 blanks more than the column's width, so it is too long even
    // before its own letters count: AG gets 4 + 50 = 54 characters for 10.
    for (const auto& c : columns)
        insert.setParam(QString::fromLatin1(c.parameter), c.text + QString(c.width + 40, u' '));
    insert.execSql();
    fb::Query count(database, transaction);
    for (const auto& c : columns) {
        SCOPED_TRACE(c.column);
        // The blanks that fit are kept: 0001 in a width of 10 comes back with six blanks, while
        // NÃO fills its width of 3 and has none.
        const QString padded = (c.text + QString(c.width, u' ')).first(c.width);
        EXPECT_EQ(stored(QString::fromLatin1(c.column)), padded);
        // A condition bound with the padded text finds the row, as the server's own comparison does.
        count.setSql(
            {QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE %1 = :X").arg(QString::fromLatin1(c.column))});
        // Again wider than the column, 4 + 30 = 34 characters for AG, so the same dropping of
        // blanks must apply to a parameter in a condition.
        count.setParam(QStringLiteral("X"), c.text + QString(c.width * 3, u' '));
        count.open();
        EXPECT_EQ(count.value(0, 0).toInt(), 1);
        count.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, Limits, testing::Values(Charset::Win1252, Charset::Utf8),
                         [](const auto& info) { return info.param == Charset::Utf8 ? "Utf8" : "Win1252"; });

struct Unheld {
    const char* name;
    QString note;
    QString message;  // under WIN1252
};

// Characters are listed once each, in order of first appearance, and after ten the list ends in an
// ellipsis: the twelve Greek letters stop at κ. An emoji counts as one character although it is
// two QChars, and half of such a pair standing alone is refused too.
const Unheld kUnheld[] = {
    {"OneEmoji", QStringLiteral("Pago 😀 ok"), QStringLiteral("O caractere 😀 não pode ser gravado.")},
    {"SeveralListedOnce", QStringLiteral("😀 ✓ Ω 😀 ✓"),
     QStringLiteral("Os caracteres 😀, ✓ e Ω não podem ser gravados.")},
    {"ManyListedUpToTen", QStringLiteral("αβγδεζηθικλμ"),
     QStringLiteral("Os caracteres α, β, γ, δ, ε, ζ, η, θ, ι, κ, … não podem ser gravados.")},
    {"LoneSurrogate", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"),
     QStringLiteral("O caractere ") + QChar(0xD83D) + QStringLiteral(" não pode ser gravado.")},
};

void PrintTo(const Unheld& c, std::ostream* out) { *out << c.name; }

// No constructor is needed, as the base class defaults to WIN1252.
class UnheldCharacters : public DatabaseTest, public testing::WithParamInterface<Unheld> {};

TEST_P(UnheldCharacters, AreRefusedUnderWin1252InsteadOfBecomingQuestionMarks) {
    fb::Query insert(database, transaction);
    insert.setSql(kInsert);
    insert.setParam(QStringLiteral("XOBS"), GetParam().note);
    try {
        insert.execSql();
        FAIL() << "stored";
    } catch (const fb::RefusedValue& error) {
        EXPECT_EQ(errors::clerkMessage(error), GetParam().message);
        // The clerk's message names the characters but not the field; the field is known only from
        // the error's parameter name.
        EXPECT_EQ(error.parameterName(), QStringLiteral("XOBS"));
    }
    transaction.restart();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnheldCharacters, testing::ValuesIn(kUnheld),
                         [](const auto& info) { return std::string(info.param.name); });

class Utf8Database : public DatabaseTest {
protected:
    Utf8Database() : DatabaseTest(Charset::Utf8) {}
};

TEST_F(Utf8Database, IsAttachedInUtf8AndKeepsCharactersOutsideWindows1252) {
    // The codec shows the client's side and the query below the server's; were they to differ,
    // accented text would be misread without an error.
    EXPECT_EQ(database.codec().charSet(), fb::CharSet::Utf8);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(C.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS A "
                                    "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID "
                                    "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                  .toString(),
              QStringLiteral("UTF8"));
    const QString note = QStringLiteral("Pago 😀 ok ✓ Ω");
    fb::Query insert(database, transaction);
    insert.setSql(kInsert);
    insert.setParam(QStringLiteral("XOBS"), note);
    insert.execSql();
    // Read in the transaction that inserted it, which sees its own uncommitted row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OBS FROM EXTRATOS")).toString(), note);
    // The server counts code points, so the length is taken from UCS-4: 13 here, where QString's
    // own size is 14 because the emoji takes two units.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHAR_LENGTH(OBS) FROM EXTRATOS")).toInt(), note.toUcs4().size());
}

// The databases are made in the loop, one for each character set, so this test does without the
// fixture. A database without a character set is attached just like a WIN1252 one.
TEST(Attachment, IsInWin1252ForWin1252AndNoneDatabases) {
    for (const Charset charset : {Charset::Win1252, Charset::None}) {
        testsupport::TempDatabase temp(charset);
        fb::Database database;
        temp.connect(database);
        EXPECT_EQ(database.codec().charSet(), fb::CharSet::Win1252);
        EXPECT_EQ(testsupport::scalar(database, QStringLiteral("SELECT A.MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS A "
                                                               "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
                  53);
    }
}

}  // namespace
