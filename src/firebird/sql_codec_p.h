// Dates and times as the server stores them: days since 17 November 1858 (the modified Julian
// day) and ten-thousandths of a second since midnight.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <ibase.h>

namespace fb::client {

constexpr qint64 kJulianDayOfOrigin = 2400001;

inline ISC_DATE encodeDate(const QDate& date) { return ISC_DATE(date.toJulianDay() - kJulianDayOfOrigin); }
inline QDate decodeDate(ISC_DATE date) { return QDate::fromJulianDay(qint64(date) + kJulianDayOfOrigin); }

inline ISC_TIME encodeTime(const QTime& time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }
inline QTime decodeTime(ISC_TIME time) { return QTime::fromMSecsSinceStartOfDay(int(time / 10)); }

inline ISC_TIMESTAMP encodeTimestamp(const QDateTime& moment) {
    return {encodeDate(moment.date()), encodeTime(moment.time())};
}
inline QDateTime decodeTimestamp(const ISC_TIMESTAMP& stamp) {
    return QDateTime(decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time));
}

}  // namespace fb::client
