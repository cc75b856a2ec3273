// The named-parameter scanner over the texts it must leave alone.
#include "firebird/sql_params_p.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One text for the scanner with what must come out: the text with each marker turned into "?", and
// the names in upper case, one per "?" and in the same order.
struct Case {
    const char* name;
    const char* sql;
    const char* positional;
    QStringList names;
};

// In "repeated", ":A + :B + :a" gives three "?" and the names A, B, A: a repeated name is listed
// again, so the name at an index belongs to the "?" at that index. An unterminated literal or
// comment runs to the end of the text, so its :B stays. A line comment stops at the newline, so
// :YES after it is still replaced.
const Case kCases[] = {
    {"plain", "SELECT * FROM T WHERE A = :XA AND B=:xb", "SELECT * FROM T WHERE A = ? AND B=?", {"XA", "XB"}},
    {"repeated", ":A + :B + :a", "? + ? + ?", {"A", "B", "A"}},
    {"name_chars", "VALUES(:X_1$, :Ção)", "VALUES(?, ?)", {"X_1$", "ÇÃO"}},
    {"literal", "WHERE H = 'a :X b' AND V = :V", "WHERE H = 'a :X b' AND V = ?", {"V"}},
    {"escaped_quote", "WHERE H = 'd''água :X' || :Y", "WHERE H = 'd''água :X' || ?", {"Y"}},
    {"quoted_identifier",
     "SELECT \"A:B\" FROM \"T\"\"x:Y\" WHERE :Z",
     "SELECT \"A:B\" FROM \"T\"\"x:Y\" WHERE ?",
     {"Z"}},
    {"line_comment", "SELECT 1 -- :NOT\nFROM T WHERE :YES", "SELECT 1 -- :NOT\nFROM T WHERE ?", {"YES"}},
    {"block_comment", "SELECT /* :NOT\n :NOR */ :YES", "SELECT /* :NOT\n :NOR */ ?", {"YES"}},
    {"lone_colons", "A : B :: C :, :)", "A : B :: C :, :)", {}},
    {"colon_at_end", "SELECT :", "SELECT :", {}},
    {"unterminated_literal", "WHERE A = :A AND B = 'x :B", "WHERE A = ? AND B = 'x :B", {"A"}},
    {"unterminated_comment", "WHERE :A /* :B", "WHERE ? /* :B", {"A"}},
    {"minus_and_slash", "SELECT 5-:A/:B", "SELECT 5-?/?", {"A", "B"}},
};

// GoogleTest finds this overload by the argument's type and shows the SQL of a failing case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.sql; }

class ToPositional : public testing::TestWithParam<Case> {};

TEST_P(ToPositional, ReplacesOnlyRealMarkers) {
    const Case& c = GetParam();
    const fb::PositionalSql result = fb::toPositional(QString::fromUtf8(c.sql));
    EXPECT_EQ(result.text.toStdString(), c.positional);
    EXPECT_EQ(result.names, c.names);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ToPositional, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
