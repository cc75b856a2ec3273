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
QDate readDate(const QString& field) {
    if (field.size() == 8 && isAllDigits(field)) {
        const QStringView digits(field);
        const QDate date(digits.sliced(4).toInt(), digits.sliced(2, 2).toInt(), digits.sliced(0, 2).toInt());
        if (date.isValid()) return date;
    }
    throw platform::ConversionError(QStringLiteral("data inválida %1").arg(platform::quotedValue(field)));
}

// Digits only: a field shorter than sixteen characters has no decimals. Signs, blanks, points or
// a comma of the field's own (which would make two) are refused.
double readAmount(const QString& field) {
    if (isAllDigits(field)) {
        const QString number = field.size() > kAmountIntegerDigits
                                   ? field.first(kAmountIntegerDigits) + u'.' + field.sliced(kAmountIntegerDigits)
                                   : field;
        // QString::toDouble reads with the C locale, whatever the user's regional settings.
        return number.toDouble();
    }
    throw platform::ConversionError(QStringLiteral("valor inválido %1").arg(platform::quotedValue(field)));
}

}  // namespace

void SplitText(const QString& text, const QString& separator, QStringList& list) {
    if (separator.isEmpty()) {
        list.append(text);
        return;
    }
    qsizetype start = 0;
    for (qsizetype at; (at = text.indexOf(separator, start)) >= 0; start = at + separator.size())
        list.append(text.sliced(start, at - start));
    list.append(text.sliced(start));
}

StatementEntry parseStatementLine(const QString& line) {
    QStringList fields;
    SplitText(line, QStringLiteral(";"), fields);
    if (fields.size() < kFieldCount)
        throw platform::IndexError(QStringLiteral("a linha tem %1 %2; são necessários %3")
                                       .arg(fields.size())
                                       .arg(fields.size() == 1 ? QStringLiteral("campo") : QStringLiteral("campos"))
                                       .arg(kFieldCount));
    StatementEntry entry;
    entry.data = readDate(fields[kDateField]);
    entry.valor = readAmount(fields[kAmountField]);
    entry.ago = fields[kAgoField];
    entry.documento = fields[kDocumentoField];
    entry.historico = fields[kHistoricoField];
    entry.situacao = fields[kSituacaoField];
    entry.ag = fields[kAgField];
    entry.conta = fields[kContaField];
    return entry;
}

bool isBalanceLine(const StatementEntry& entry) {
    const QString history = entry.historico.trimmed();
    return history == u"S A L D O" || history == u"Saldo Anterior";
}

}  // namespace importer
