// An account key splits into its AG and CONTA only where no other pair makes the same key.
#include "qstring_printer.h"

#include "store/account_key.h"

#include <gtest/gtest.h>

namespace {

using store::AccountKeyParts;

TEST(AccountKeyParts, SplitAtTheOnlySeparatorAndNowhereElse) {
    const struct {
        const char* key;
        std::optional<AccountKeyParts> parts;
    } cases[] = {
        {"0001 - 12345-6", AccountKeyParts{"0001", "12345-6"}},
        {"00'1 - 5", AccountKeyParts{"00'1", "5"}},
        // Blanks after the key are the comparison's; blanks before the hyphen are AG's.
        {"0001 - 12345-6  ", AccountKeyParts{"0001", "12345-6"}},
        {"0001  - 12345-6", AccountKeyParts{"0001 ", "12345-6"}},
        {" - 5", AccountKeyParts{"", "5"}},
        {"0001 -  5", AccountKeyParts{"0001", " 5"}},
        // AG "1 - 2" and CONTA "3", or AG "1" and CONTA "2 - 3"; overlapping separators alike.
        {"1 - 2 - 3", std::nullopt},
        {"01 - - 3", std::nullopt},
        // AG "0001 - 12" and a CONTA of blanks, or AG "0001" and CONTA "12 -".
        {"0001 - 12 -", std::nullopt},
        {"0001 - ", std::nullopt},
        {"0001-12345", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store::accountKeyParts(QString::fromLatin1(c.key)), c.parts);
    }
}

}  // namespace
