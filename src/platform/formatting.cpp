// Regional formatting of amounts and dates.
#include "platform/formatting.h"

#include <QLocale>
#include <cmath>

namespace platform {

QString formatAmount(double value) {
    const QLocale locale;
    // Round first so that -0.004 does not show as "-0,00".
    double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0.0) rounded = 0.0;
    return locale.toString(rounded, 'f', 2);
}

QString formatShortDate(const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); }

QString formatLogDateTime(const QDateTime& moment) {
    const QLocale locale;
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() != QTime(0, 0)) {
        // The long format carries a time-zone name; the log shows the wall-clock time only.
        QString format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QStringLiteral(" t")).remove(u't');
        text += u' ' + locale.toString(moment.time(), format.trimmed());
    }
    return text;
}

QDateTime dateTimeOrigin() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

}  // namespace platform
