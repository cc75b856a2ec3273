// Who may see the totals and balances.
#pragma once

#include <QString>

namespace fb {
class Database;
}

namespace totals {

// The role a manager's login connects with: a grant of SELECT ON EXTRATO_SALDOS to it counts only
// on a connection that names it. The server ignores it for a user who was not granted it.
inline const QString kManagersRole = QStringLiteral("GERENTES");

// A manager by his user record: first name "GERENTE" and a middle name, read as a level, of 10 or
// more. Its owner can change the record, so it is never proof enough alone. Throws
// platform::ConversionError when the first name is GERENTE and the middle name is not a whole
// number.
bool isManager(const QString& first, const QString& middle);

// The server's own answer: `own`, a manager's login connection, may read the balance table. False
// when the server refuses the read; any other failure throws.
bool mayReadBalances(fb::Database& own);

// The module's own connection is the administrator's ("lfzhwm", any case): whoever presses the
// button is entitled.
bool isAdministratorConnection(const QString& connectionUserName);

}  // namespace totals
