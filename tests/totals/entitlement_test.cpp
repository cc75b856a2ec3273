// Who may open the balances panel: managers of level 10 or more, or anyone while the module is
// connected as the administrator.
#include "totals/entitlement.h"

#include "platform/app_error.h"

#include <gtest/gtest.h>

namespace {

struct EntitlementCase {
    const char* name;
    const char* first;
    const char* middle;
    const char* connectionUser;
    bool entitled;
};

const EntitlementCase kCases[] = {
    {"ManagerLevel10", "GERENTE", "10", "MARIA", true},
    {"ManagerLevel99", "GERENTE", "99", "MARIA", true},
    {"ManagerLevel9", "GERENTE", "9", "MARIA", false},
    {"ManagerNegativeLevel", "GERENTE", "-10", "MARIA", false},
    {"FirstNameComparedExactly", "GERENTE ", "10", "MARIA", false},
    {"OtherRoleLevelNeverRead", "MARIA", "CLARA", "MARIA", false},
    {"EmptyNames", "", "", "MARIA", false},
    {"AdministratorConnection", "", "", "LFZHWM", true},
    {"AdministratorConnectionAnyCase", "", "", "LfZhWm", true},
    {"AdministratorConnectionLowLevelManager", "GERENTE", "9", "lfzhwm", true},
    {"NameOnlyContainingTheAdministrator", "", "", "lfzhwm2", false},
    {"EmptyConnectionUser", "", "", "", false},
};

TEST(EntitledToBalances, FollowsTheManagerAndAdministratorRules) {
    for (const EntitlementCase& c : kCases)
        EXPECT_EQ(totals::entitledToBalances(QString::fromLatin1(c.first), QString::fromLatin1(c.middle),
                                             QString::fromLatin1(c.connectionUser)),
                  c.entitled)
            << c.name;
}

TEST(EntitledToBalances, AManagerWithoutANumericLevelIsAConversionError) {
    for (const char* middle : {"X", "", "10a", "1.5"}) {
        try {
            totals::entitledToBalances(QStringLiteral("GERENTE"), QString::fromLatin1(middle),
                                       QStringLiteral("LFZHWM"));
            ADD_FAILURE() << "no error for middle name \"" << middle << '"';
        } catch (const platform::ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(middle)))) << middle;
        }
    }
}

}  // namespace
