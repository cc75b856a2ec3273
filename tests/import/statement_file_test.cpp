// The fields of a statement line: splitting, conversions, bad values, balance lines.
#include "import/statement_file.h"

#include "platform/app_error.h"
#include "qstring_printer.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

namespace {

using importer::isBalanceLine;
using importer::parseStatementLine;
using importer::SplitText;
using importer::StatementEntry;

// The bank's example line in the file's layout (amount in field 10, situation in 11); tests
// change single fields of it.
QStringList exampleFields() {
    // Twelve fields, indexes 0 to 11, are exactly the minimum the parser accepts. Indexes 2, 4, 6
    // and 8 hold a filler x that no test expects to find in the entry.
    return {"001", "12345", "x", "31012005", "x", "0000", "x", "778899", "x", "CHEQUE COMPENSADO", "00000000000015050",
            "D"};
}

// Nothing is quoted or escaped, so a value that holds a semicolon would push the later fields to
// higher indexes.
QString lineOf(const QStringList& fields) { return fields.join(u';'); }

// The index counts from zero and must be 0 to 11, since operator[] on the list does not grow it.
// With 3 and "3113" the line begins 001;12345;x;3113;x and the rest stays as in the example.
QString exampleWith(int field, const QString& value) {
    QStringList fields = exampleFields();
    fields[field] = value;
    return lineOf(fields);
}

// The list gets one more item than there are separators, so no field is dropped for being empty:
// ";;" gives three empty texts and "" gives one.
TEST(SplitText, FieldsBetweenSeparators) {
    // At 300 characters the field is longer than a one-byte length can count, so a cut at 255
    // would show up in the comparison.
    const QString longField(300, u'h');
    // Matches are taken from the left and do not overlap: in "a--b---c" the second match takes the
    // first two of the three dashes, which leaves "-c". An empty separator keeps the text whole,
    // unlike QString::split, which would break it into characters.
    const struct {
        const char* name;
        QString text;
        QString separator;
        QStringList fields;
    } cases[] = {
        {"empty middle field", "a;;b", ";", {"a", "", "b"}},
        {"empty text", "", ";", {""}},
        {"trailing separator", "a;b;", ";", {"a", "b", ""}},
        {"leading separator", ";a", ";", {"", "a"}},
        {"no separator", "abc", ";", {"abc"}},
        {"only separators", ";;", ";", {"", "", ""}},
        {"long field", "a;" + longField + ";b", ";", {"a", longField, "b"}},
        {"separator of two characters", "a--b---c", "--", {"a", "b", "-c"}},
        {"empty separator", "a;b", "", {"a;b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, because SplitText appends and would otherwise carry over the
        // fields of the case before.
        QStringList list;
        SplitText(c.text, c.separator, list);
        EXPECT_EQ(list, c.fields);
    }
}

TEST(SplitText, AppendsToTheCallersList) {
    QStringList list{"kept"};
    // SplitText does not clear its output, so a caller that reuses a list has to empty it first.
    SplitText("a;b", ";", list);
    EXPECT_EQ(list, (QStringList{"kept", "a", "b"}));
}

// The entry takes its members from indexes 0, 1, 3, 5, 7, 9, 10 and 11, in the order checked here.
TEST(ParseStatementLine, ReadsTheExampleLine) {
    const StatementEntry entry = parseStatementLine(lineOf(exampleFields()));
    EXPECT_EQ(entry.ag, "001");
    EXPECT_EQ(entry.conta, "12345");
    EXPECT_EQ(entry.data, QDate(2005, 1, 31));
    EXPECT_EQ(entry.ago, "0000");
    EXPECT_EQ(entry.documento, "778899");
    EXPECT_EQ(entry.historico, "CHEQUE COMPENSADO");
    // The amount has seventeen characters and the decimal point goes after the fifteenth:
    // 000000000000150 and 50 make 150.50.
    EXPECT_DOUBLE_EQ(entry.valor, 150.50);
    EXPECT_EQ(entry.situacao, "D");
    EXPECT_FALSE(isBalanceLine(entry));
}

TEST(ParseStatementLine, TextsStayUntrimmedAndExtraFieldsAreIgnored) {
    QStringList fields = exampleFields();
    fields[0] = " 001 ";
    fields[9] = "CHEQUE   ";
    fields[7] = QString(300, u'7');
    // These land at indexes 12 and 13. The situation must still be the D at index 11, which shows
    // that it is read by position and not as the last field.
    fields << "extra"
           << "more";
    const StatementEntry entry = parseStatementLine(lineOf(fields));
    EXPECT_EQ(entry.ag, " 001 ");
    EXPECT_EQ(entry.historico, "CHEQUE   ");
    EXPECT_EQ(entry.documento, QString(300, u'7'));
    EXPECT_EQ(entry.situacao, "D");
}

TEST(ParseStatementLine, AmountsAreHundredthsWhateverTheRegionalSettings) {
    // The point's place is counted from the left, not two digits from the end. That is why
    // "15050", with fewer than fifteen characters, means 15050 whole units and not 150.50, and why
    // leading zeros change the value.
    const struct {
        const char* field;
        double value;
    } cases[] = {
        {"00000000000015050", 150.50},
        {"00000000000000001", 0.01},
        {"99999999999999999", 999999999999999.99},
        {"00000000000000000", 0.0},
        {"0000000000000001", 0.1},  // sixteen characters: one decimal
        {"000000000000015", 15.0},  // fifteen: the comma goes at the end
        {"15050", 15050.0},
        {"7", 7.0},
    };
    // A default-constructed QLocale copies the current default, which the loop below replaces for
    // the whole process.
    const QLocale saved;
    // Brazil writes the decimals after a comma and the United States after a point, so a
    // conversion that followed the default locale could not give the right amount under both.
    for (const QLocale& locale :
         {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " under " + locale.name().toStdString());
            EXPECT_DOUBLE_EQ(parseStatementLine(exampleWith(10, c.field)).valor, c.value);
        }
    }
    // The checks above are EXPECTs, which do not leave the test when they fail, so later tests
    // still get the old default back.
    QLocale::setDefault(saved);
}

// Every amount is exactly the double its decimal text reads as, the stored duplicates depend on
// it: fields of every length, digits at random, the largest exact hundredths and past them.
TEST(ParseStatementLine, AmountsAreExactlyTheirDecimalText) {
    // The fixed seed gives the same digits in each run, so a field that fails can be reproduced.
    std::mt19937 random(28);
    // The first two stand on either side of 2^53, past which a double no longer holds every
    // integer. Reading the digits as one integer and then dividing by 10 or 100 could therefore
    // round twice, while the decimal text is rounded once.
    QStringList fields{"9007199254740991", "9007199254740992", "90071992547409919", "90071992547409920",
                       QString(17, u'9'),  QString(40, u'9'),  QString(400, u'1')};
    for (int length = 1; length <= 20; ++length)
        for (int i = 0; i < 200; ++i) {
            QString field;
            for (int digit = 0; digit < length; ++digit) field += QChar(u'0' + int(random() % 10));
            fields << field;
        }
    for (const QString& field : fields) {
        // The parser's rule written out again: up to fifteen characters are a whole number, and
        // whatever follows the fifteenth is decimals. "9007199254740991" becomes
        // 900719925474099.1.
        const QString decimal = field.size() > 15 ? field.first(15) + u'.' + field.sliced(15) : field;
        const double expected = decimal.toDouble();
        // The bits are compared because EXPECT_DOUBLE_EQ would let through a neighbouring double,
        // up to four steps away.
        EXPECT_EQ(std::bit_cast<quint64>(parseStatementLine(exampleWith(10, field)).valor),
                  std::bit_cast<quint64>(expected))
            << field.toStdString();
    }
}

TEST(ParseStatementLine, DatesAreDayMonthFourDigitYear) {
    // Each date has a fixed width of eight digits with the day first: 01121999 is the first of
    // December, not the twelfth of January. 29022004 passes because 2004 is a leap year.
    const struct {
        const char* field;
        QDate date;
    } cases[] = {
        {"31012005", QDate(2005, 1, 31)},
        {"29022004", QDate(2004, 2, 29)},
        {"01121999", QDate(1999, 12, 1)},
        {"31129999", QDate(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(parseStatementLine(exampleWith(3, c.field)).data, c.date);
    }
}

// Each kind of bad line fails with its own error class and a message that names the value.
TEST(ParseStatementLine, BadLinesThrowTheirKindNamingTheValue) {
    const QString history200(200, u'h');
    const struct {
        const char* name;
        QString line;
        const char* className;
        const char* message;
    } cases[] = {
        {"empty line", "", "IndexError", "a linha tem 1 campo; são necessários 12"},
        {"blanks only", "     ", "IndexError", "a linha tem 1 campo; são necessários 12"},
        {"eleven fields", "0;1;2;31012005;4;5;6;7;8;9;00000000000015050", "IndexError",
         "a linha tem 11 campos; são necessários 12"},
        {"month 13", exampleWith(3, "31132005"), "ConversionError", "data inválida \"31132005\""},
        {"short date", exampleWith(3, "3113"), "ConversionError", "data inválida \"3113\""},
        {"February 29 of a common year", exampleWith(3, "29022005"), "ConversionError", "data inválida \"29022005\""},
        {"day zero", exampleWith(3, "00012005"), "ConversionError", "data inválida \"00012005\""},
        {"year zero", exampleWith(3, "01010000"), "ConversionError", "data inválida \"01010000\""},
        {"two-digit year", exampleWith(3, "310105"), "ConversionError", "data inválida \"310105\""},
        {"five-digit year", exampleWith(3, "310120050"), "ConversionError", "data inválida \"310120050\""},
        {"date with slashes", exampleWith(3, "31/01/2005"), "ConversionError", "data inválida \"31/01/2005\""},
        {"date with a blank", exampleWith(3, " 1012005"), "ConversionError", "data inválida \" 1012005\""},
        {"empty date", exampleWith(3, ""), "ConversionError", "data inválida \"\""},
        {"letter in the amount", exampleWith(10, "12a4"), "ConversionError", "valor inválido \"12a4\""},
        {"empty amount", exampleWith(10, ""), "ConversionError", "valor inválido \"\""},
        {"blank in the amount", exampleWith(10, " 0000000000015050"), "ConversionError",
         "valor inválido \" 0000000000015050\""},
        {"thousands point", exampleWith(10, "1.234"), "ConversionError", "valor inválido \"1.234\""},
        {"own decimal comma", exampleWith(10, "150,50"), "ConversionError", "valor inválido \"150,50\""},
        {"signed amount", exampleWith(10, "-00000000000015050"), "ConversionError",
         "valor inválido \"-00000000000015050\""},
        {"exponent", exampleWith(10, "1e5"), "ConversionError", "valor inválido \"1e5\""},
        {"filler where the amount belongs",
         "001;12345;x;31012005;x;0000;x;778899;x;CHEQUE COMPENSADO;x;00000000000015050;D", "ConversionError",
         "valor inválido \"x\""},
        {"balance line with a bad date", exampleWith(9, "S A L D O").replace("31012005", "99999999"), "ConversionError",
         "data inválida \"99999999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseStatementLine(c.line);
            // Reached only when the call returns normally, so a bad line that is accepted counts
            // as a failure too.
            ADD_FAILURE() << "no error";
        } catch (const platform::AppError& error) {
            // The catch takes the common base class, so the name is what tells the two kinds apart
            // here.
            EXPECT_EQ(error.className().toStdString(), c.className);
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
    // The loop compares names as text; these two check the C++ types by which a caller can catch
    // the errors.
    EXPECT_THROW(parseStatementLine(""), platform::IndexError);
    EXPECT_THROW(parseStatementLine(exampleWith(3, "3113")), platform::ConversionError);
}

// A huge bad value must not flood the message box and the log.
TEST(ParseStatementLine, ABadValueIsQuotedWithAtMostSixtyCharacters) {
    const QString huge = QString(2 * 1024 * 1024, u'9');
    // The limit counts the ellipsis: sixty characters stay whole, while sixty-one become 59 and
    // the ellipsis. Each emoji takes two UTF-16 units, so 58 digits and two emoji make 62, and a
    // cut after 59 would split the first pair. The cut moves back to 58 instead.
    const struct {
        const char* name;
        QString line;
        QString message;
    } cases[] = {
        {"2 MiB date", exampleWith(3, huge), "data inválida \"" + QString(59, u'9') + "…\""},
        {"61-character amount", exampleWith(10, QString(60, u'1') + "x"),
         "valor inválido \"" + QString(59, u'1') + "…\""},
        {"60 characters stay whole", exampleWith(10, QString(59, u'1') + "x"),
         "valor inválido \"" + QString(59, u'1') + "x\""},
        {"a character outside the basic plane is not cut", exampleWith(3, QString(58, u'1') + "😀😀"),
         "data inválida \"" + QString(58, u'1') + "…\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseStatementLine(c.line);
            ADD_FAILURE() << "no error";
        } catch (const platform::ConversionError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message.toStdString());
        }
    }
}

TEST(IsBalanceLine, HistoryTrimmedMatchesExactly) {
    // Blanks and tabs around the text are ignored, but what remains must equal one of two markers
    // in full and in the same case. A longer text that merely starts with a marker, such as "S A L
    // D O S", is an ordinary entry.
    const struct {
        const char* history;
        bool balance;
    } cases[] = {
        {"S A L D O", true},
        {"   S A L D O   ", true},
        {"\tS A L D O ", true},
        {"Saldo Anterior", true},
        {" Saldo Anterior  ", true},
        {"S A L D O S", false},
        {"  S A L D O S  ", false},
        {"SALDO", false},
        {"saldo anterior", false},
        {"SALDO ANTERIOR", false},
        {"Saldo Anterior do dia", false},
        {"CHEQUE COMPENSADO", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        // The parser leaves the history untrimmed, so the trimming these cases expect has to
        // happen in isBalanceLine.
        EXPECT_EQ(isBalanceLine(parseStatementLine(exampleWith(9, c.history))), c.balance);
    }
}

}  // namespace
