// The grid's colour rule: each later rule overrides the earlier ones.
#include "browser/grid_colors.h"

#include <gtest/gtest.h>

namespace {

TEST(GridColors, RuleTable) {
    const QColor blue(0, 0, 255), red(255, 0, 0), black(0, 0, 0), green(0, 128, 0), white(255, 255, 255);
    // An empty colour means that the grid keeps its own. The rules build up: "D" alone is red,
    // with "SIM" it turns green, and selected as well it ends white.
    const struct {
        const char* name;
        const char* situacao;
        const char* localizado;
        bool selected;
        std::optional<QColor> colour;
    } cases[] = {
        {"credit", "C", "NÃO", false, blue},
        {"debit", "D", "NÃO", false, red},
        {"blocked", "*", "NÃO", false, black},
        {"located debit is green", "D", "SIM", false, green},
        {"located credit is green", "C", "SIM", false, green},
        {"selected located debit is white", "D", "SIM", true, white},
        {"selected credit is white", "C", "", true, white},
        {"other situation keeps the grid colour", "X", "NÃO", false, std::nullopt},
        {"lower-case located mark does not count", "D", "sim", false, red},
        {"located with no situation", "", "SIM", false, green},
    };
    // Texts are read as UTF-8 because "NÃO" is not plain ASCII. The case's name goes into the
    // failure message, since the colours alone would not tell which row of the table failed.
    for (const auto& c : cases) {
        EXPECT_EQ(
            browser::RxDBGrid1GetCellParams(QString::fromUtf8(c.situacao), QString::fromUtf8(c.localizado), c.selected),
            c.colour)
            << c.name;
    }
}

}  // namespace
