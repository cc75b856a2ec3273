// The bank account most fixtures write their entries to, its account key as the tabs show it, and
// the month their entries fall in.
#pragma once

#include <QDate>
#include <QString>

namespace testsupport {

inline constexpr char kAccountAg[] = "0001";
inline constexpr char kAccountConta[] = "12345-6";
inline const QString kAccount = QStringLiteral("0001 - 12345-6");  // AG ||' - '|| CONTA

inline QDate march(int day) { return QDate(2024, 3, day); }

}  // namespace testsupport
