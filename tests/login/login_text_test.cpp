// The server part of a database path and the a-to-z upper case of the login check.
#include "login/login_text.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    const char* input;
    const char* expected;
};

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

}  // namespace
