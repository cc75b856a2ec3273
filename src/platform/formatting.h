// Display formats under the user's regional settings (QLocale()).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// The pattern "#,###,###,##0.00": sign, grouped integer digits, exactly two decimals.
QString formatAmount(double value);

// The regional short date, e.g. 31/01/2005 under Brazilian settings.
QString formatShortDate(const QDate& date);

// Short date, a blank and the long time; the time is left out at exactly midnight.
QString formatLogDateTime(const QDateTime& moment);

// The origin of the date-time scale of the stored values (a zero date-time).
QDateTime dateTimeOrigin();

}  // namespace platform
