// Who may open the balances panel by name: managers of level 10 or more by their user record, and
// anyone while the module is connected as the administrator. The server's grant that a manager
// needs besides is tried against a server in the reliability tests.
#include "totals/entitlement.h"

#include "platform/app_error.h"

#include <gtest/gtest.h>

namespace {

struct ManagerCase {
    const char* name;
    const char* first;
    const char* middle;
    bool manager;
};

const ManagerCase kManagers[] = {
    {"Level10", "GERENTE", "10", true},
    {"Level99", "GERENTE", "99", true},
    {"Level9", "GERENTE", "9", false},
    {"NegativeLevel", "GERENTE", "-10", false},
    {"FirstNameComparedExactly", "GERENTE ", "10", false},
    {"OtherFirstNameLevelNeverRead", "MARIA", "CLARA", false},
    {"EmptyNames", "", "", false},
};

TEST(IsManager, ByFirstNameAndLevel) {
    for (const ManagerCase& c : kManagers)
        EXPECT_EQ(totals::isManager(QString::fromLatin1(c.first), QString::fromLatin1(c.middle)), c.manager) << c.name;
}

TEST(IsManager, AManagerWithoutANumericLevelIsAConversionError) {
    for (const char* middle : {"X", "", "10a", "1.5"}) {
        try {
            totals::isManager(QStringLiteral("GERENTE"), QString::fromLatin1(middle));
            ADD_FAILURE() << "no error for middle name \"" << middle << '"';
        } catch (const platform::ConversionError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(middle)))) << middle;
        }
    }
}

TEST(IsAdministratorConnection, ByTheUserNameAloneInAnyCase) {
    const struct {
        const char* user;
        bool administrator;
    } cases[] = {{"LFZHWM", true}, {"LfZhWm", true}, {"lfzhwm2", false}, {"MARIA", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(totals::isAdministratorConnection(QString::fromLatin1(c.user)), c.administrator) << c.user;
}

}  // namespace
