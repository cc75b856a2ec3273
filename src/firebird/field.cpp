// Reading one value as the type the caller asks for; nulls read as the type's empty value.
#include "firebird/query.h"

#include "firebird/error.h"
#include "platform/formatting.h"
#include "platform/win1252.h"

#include <QLocale>

namespace fb {
namespace {

// Conversions start from the null test, which yields an empty value instead of an error, and then
// branch on the type held in the QVariant. A type that an accessor cannot read, or a text that
// does not parse, ends in notA, which packs the value's text and the field name into the
// exception. asString is the exception: it refuses nothing.
ConversionFault notA(Fault fault, const QVariant& value, const QString& field) {
    return ConversionFault(fault, {value.toString(), field});
}

}  // namespace

bool Field::isNull() const { return value_.isNull(); }

QString Field::asString() const {
    if (isNull()) return {};
    switch (value_.typeId()) {
    case QMetaType::QDate:
        return platform::formatShortDate(value_.toDate());
    case QMetaType::QDateTime:
        return platform::formatLogDateTime(value_.toDateTime());
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not
        // 0.30000000000000004. The decimal separator is the default locale's.
        return locale.toString(value_.toDouble(), 'g', 15);
    }
    case QMetaType::QByteArray:
        return platform::fromWin1252(value_.toByteArray());
    default:
        return value_.toString();
    }
}

double Field::asDouble() const {
    if (isNull()) return 0;
    bool ok = false;
    double number = 0;
    if (value_.typeId() == QMetaType::QString) {
        // Text is parsed by the default locale, so "1,5" is 1.5 where the comma is the decimal
        // separator.
        number = QLocale().toDouble(value_.toString().trimmed(), &ok);
    } else if (value_.typeId() != QMetaType::QDate && value_.typeId() != QMetaType::QDateTime) {
        number = value_.toDouble(&ok);
    }
    if (!ok) throw notA(Fault::NotANumber, value_, name_);
    return number;
}

qint64 Field::asInteger() const {
    if (isNull()) return 0;
    bool ok = false;
    qint64 number = 0;
    switch (value_.typeId()) {
    case QMetaType::Double:
        // Rounds to the nearest integer, so 2.6 gives 3. A text gets no such rounding: "2.6" fails
        // to parse and throws.
        number = qRound64(value_.toDouble());
        ok = true;
        break;
    case QMetaType::QString:
        number = value_.toString().trimmed().toLongLong(&ok);
        break;
    case QMetaType::LongLong:
    case QMetaType::Bool:
        number = value_.toLongLong(&ok);
        break;
    // ok stays false here, so dates and byte arrays throw below.
    default:
        break;
    }
    if (!ok) throw notA(Fault::NotAnInteger, value_, name_);
    return number;
}

QDateTime Field::asDateTime() const {
    if (isNull()) return platform::dateTimeOrigin();
    switch (value_.typeId()) {
    case QMetaType::QDateTime:
        return value_.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value_.toDate(), QTime(0, 0));
    default:
        throw notA(Fault::NotADate, value_, name_);
    }
}

QDate Field::asDate() const { return asDateTime().date(); }

}  // namespace fb
