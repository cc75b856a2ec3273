// The level is read only for a manager, so other users' middle names never need to be numbers.
#include "totals/entitlement.h"

#include "platform/app_error.h"

namespace totals {
namespace {

constexpr int kManagerLevel = 10;

int managerLevel(const QString& middle) {
    bool ok = false;
    const int level = middle.toInt(&ok);
    if (!ok)
        throw platform::ConversionError(
            QStringLiteral("O nível do gerente \"%1\" não é um número inteiro válido.").arg(middle));
    return level;
}

}  // namespace

bool entitledToBalances(const QString& first, const QString& middle, const QString& connectionUserName) {
    if (first == QStringLiteral("GERENTE") && managerLevel(middle) >= kManagerLevel) return true;
    // The user name alone: a search over all connection lines would also match a password.
    return connectionUserName.compare(QStringLiteral("lfzhwm"), Qt::CaseInsensitive) == 0;
}

}  // namespace totals
