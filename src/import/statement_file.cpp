// The fields of a statement file's line: strict date and amount fields.
#include "import/statement_file.h"

#include "platform/app_error.h"
#include "platform/text_values.h"

#include <algorithm>

namespace importer {
namespace {

// The fields of a line, by position; the others are not stored.
enum Field : qsizetype {
    kAgField = 0,
    kContaField = 1,
    kDateField = 3,
    kAgoField = 5,
    kDocumentoField = 7,
    kHistoricoField = 9,
    kAmountField = 10,
    kSituacaoField = 11,
    kFieldCount
};
// Amounts are hundredths: the decimal comma goes after the fifteenth character.
constexpr qsizetype kAmountIntegerDigits = 15;

// ASCII digits only: QChar::isDigit would also take other scripts' digits.
bool isAllDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ddmmyyyy. The bank always writes four year digits; any other length would mean guessing a
// century or storing a year like 205, so it is refused.
QDate readDate(QStringView field) {
    if (field.size() == 8 && isAllDigits(field)) {
        const QStringView digits(field);
        const QDate date(digits.sliced(4).toInt(), digits.sliced(2, 2).toInt(), digits.sliced(0, 2).toInt());
        if (date.isValid()) return date;
    }
    throw platform::ConversionError(QStringLiteral("data inválida %1").arg(platform::quotedValue(field)));
}

// Digits only: a field shorter than sixteen characters has no decimals. Signs, blanks, points or
// a comma of the field's own (which would make two) are refused.
double readAmount(QStringView field) {
    if (isAllDigits(field)) {
        // Hundredths held exactly by a double are divided exactly rounded, as the decimal text would be read.
        constexpr qint64 kExact = qint64(1) << 53;
        if (field.size() <= kAmountIntegerDigits + 2) {
            qint64 digits = 0;
            for (QChar c : field) digits = digits * 10 + (c.unicode() - u'0');
            if (digits < kExact)
                return field.size() > kAmountIntegerDigits
                           ? double(digits) / (field.size() == kAmountIntegerDigits + 1 ? 10.0 : 100.0)
                           : double(digits);
        }
        QString number = field.first(std::min(field.size(), kAmountIntegerDigits)).toString();
        if (field.size() > kAmountIntegerDigits) number += u'.' + field.sliced(kAmountIntegerDigits).toString();
        // QString::toDouble reads with the C locale, whatever the user's regional settings.
        return number.toDouble();
    }
    throw platform::ConversionError(QStringLiteral("valor inválido %1").arg(platform::quotedValue(field)));
}

// The pieces SplitText gives, as views into `text`.
QList<QStringView> pieces(QStringView text, QStringView separator) {
    if (separator.isEmpty()) return {text};
    QList<QStringView> found;
    qsizetype start = 0;
    for (qsizetype at; (at = text.indexOf(separator, start)) >= 0; start = at + separator.size())
        found.append(text.sliced(start, at - start));
    found.append(text.sliced(start));
    return found;
}

}  // namespace

void SplitText(const QString& text, const QString& separator, QStringList& list) {
    for (QStringView piece : pieces(text, separator)) list.append(piece.toString());
}

StatementEntry parseStatementLine(const QString& line) {
    // Only the fields that are stored become texts of their own.
    const QList<QStringView> fields = pieces(line, u";");
    if (fields.size() < kFieldCount)
        throw platform::IndexError(QStringLiteral("a linha tem %1 %2; são necessários %3")
                                       .arg(fields.size())
                                       .arg(fields.size() == 1 ? QStringLiteral("campo") : QStringLiteral("campos"))
                                       .arg(kFieldCount));
    StatementEntry entry;
    entry.data = readDate(fields[kDateField]);
    entry.valor = readAmount(fields[kAmountField]);
    entry.ago = fields[kAgoField].toString();
    entry.documento = fields[kDocumentoField].toString();
    entry.historico = fields[kHistoricoField].toString();
    entry.situacao = fields[kSituacaoField].toString();
    entry.ag = fields[kAgField].toString();
    entry.conta = fields[kContaField].toString();
    return entry;
}

bool isBalanceLine(const StatementEntry& entry) {
    const QString history = entry.historico.trimmed();
    return history == u"S A L D O" || history == u"Saldo Anterior";
}

}  // namespace importer
