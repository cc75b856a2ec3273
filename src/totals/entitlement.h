// Who may see the totals and balances.
#pragma once

#include <QString>

namespace totals {

// A manager ("GERENTE") of level 10 or more, or any user while the module's own connection is
// the administrator's ("lfzhwm", any case). `first` and `middle` are the login's names.
// Throws platform::ConversionError when the first name is GERENTE and the middle name is not a
// whole number.
bool entitledToBalances(const QString& first, const QString& middle, const QString& connectionUserName);

}  // namespace totals
