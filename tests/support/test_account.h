// The bank account most fixtures write their entries to, and its account key as the tabs show it.
#pragma once

#include <QString>

namespace testsupport {

inline constexpr char kAccountAg[] = "0001";
inline constexpr char kAccountConta[] = "12345-6";
inline const QString kAccount = QStringLiteral("0001 - 12345-6");  // AG ||' - '|| CONTA

}  // namespace testsupport
