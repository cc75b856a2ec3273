// The server part of a database path, the a-to-z upper case and the user name's limit of the
// login check.
#include "login/login_text.h"

#include "platform/app_error.h"
#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Both texts are UTF-8 and must be read with fromUtf8, since some hold accented letters.
struct TextCase {
    const char* name;
    const char* input;
    const char* expected;
};

// A port written after a slash stays in the server part, because only a colon ends it. A drive
// letter is not treated specially: "C:\\dados" gives "C". Without a colon, or with one in first
// place, the result is empty.
const TextCase kServerParts[] = {
    {"HostAndPort", "127.0.0.1/3050:/dados/extratos.fdb", "127.0.0.1/3050"},
    {"HostOnly", "servidor:/dados/extratos.fdb", "servidor"},
    {"FirstColonOnly", "servidor:C:\\dados\\extratos.fdb", "servidor"},
    {"DriveLetter", "C:\\dados\\extratos.fdb", "C"},
    {"NoColon", "/dados/extratos.fdb", ""},
    {"LeadingColon", ":/dados/extratos.fdb", ""},
    {"Empty", "", ""},
};

TEST(ServerPart, IsTheTextBeforeTheFirstColon) {
    for (const TextCase& c : kServerParts)
        EXPECT_EQ(login::serverPart(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.name;
}

// Accented letters keep their case, so "joão é" becomes "JOãO é" where QString::toUpper would also
// change the ã and the é.
const TextCase kUpperCases[] = {
    {"Lower", "maria clara", "MARIA CLARA"},
    {"Mixed", "Adm", "ADM"},
    {"AccentedLowerKeepCase", "joão é", "JOãO é"},
    {"AccentedUpperStays", "ÁgUA", "ÁGUA"},
    {"DigitsAndSigns", "gerente-10_x", "GERENTE-10_X"},
    {"Empty", "", ""},
};

TEST(UpperAsciiLetters, ChangesOnlyAToZ) {
    for (const TextCase& c : kUpperCases)
        EXPECT_EQ(login::upperAsciiLetters(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.name;
}

// The server counts a name's bytes of UTF-8, not its letters.
TEST(UserNameProblem, NamesTheLimitWhereTheServerCountsBytes) {
    const QString limit = QStringLiteral("O nome de usuário tem no máximo 31 caracteres.");
    const QString accents = limit + QStringLiteral("\nCada letra acentuada conta como duas.");
    // É takes two bytes, so fifteen of them and an A make 31 and pass, while sixteen make 32 and
    // fail. The hint about accents appears only when the letters alone would fit: 29 letters and a
    // three-byte € are 30 characters but 32 bytes, whereas 32 accented letters are too many by
    // either count.
    const struct {
        const char* name;
        QString user;
        QString problem;
    } cases[] = {
        {"31 letters", QString(31, u'A'), {}},
        {"32 letters", QString(32, u'A'), limit},
        {"15 accented letters and one more, 31 bytes", QString(15, u'É') + u'A', {}},
        {"16 accented letters, 32 bytes", QString(16, u'É'), accents},
        {"32 accented letters", QString(32, u'É'), limit},
        {"a sign of three bytes among 29 letters", QString(29, u'A') + QStringLiteral("€"), accents},
        {"empty", QString(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(login::userNameProblem(c.user), c.problem) << c.name;
        // checkUserName must throw exactly when userNameProblem has something to say.
        if (c.problem.isEmpty()) EXPECT_NO_THROW(login::checkUserName(c.user)) << c.name;
        else EXPECT_THROW(login::checkUserName(c.user), platform::AppError) << c.name;
    }
}

}  // namespace
