// The level is read only for a manager, so other users' middle names never need to be numbers.
#include "totals/entitlement.h"

#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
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

bool isManager(const QString& first, const QString& middle) {
    return first == QStringLiteral("GERENTE") && managerLevel(middle) >= kManagerLevel;
}

bool mayReadBalances(fb::Database& own) {
    fb::Transaction transaction(own);
    fb::Query probe(own, transaction);
    try {
        transaction.start();
        // The columns the panel reads: the server checks the right of each column a statement
        // names, and none at all for a statement that names none.
        probe.setSql(
            {QStringLiteral("SELECT FIRST 1 AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE FROM EXTRATO_SALDOS")});
        probe.open();
    } catch (const fb::Error& error) {
        if (error.kind() == fb::ErrorKind::NoPermission) return false;
        throw;
    }
    return true;
}

bool isAdministratorConnection(const QString& connectionUserName) {
    // The user name alone: a search over all connection lines would also match a password.
    return connectionUserName.compare(QStringLiteral("lfzhwm"), Qt::CaseInsensitive) == 0;
}

}  // namespace totals
