// Amounts are read digit by digit, never by the user's locale: a file means the same on every machine.
#include "import/ofx_values.h"

#include "platform/formatting.h"
#include "platform/text_values.h"

#include <QRegularExpression>
#include <algorithm>

namespace ofx {
namespace {

constexpr qsizetype kMaxIntegerDigits = 13;

bool isAllDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "1.234.567" with '.' as `group`: the digits, when the groups are of three after the first.
std::optional<QString> ungrouped(QStringView integer, QChar group) {
    QString digits;
    qsizetype groups = 0;
    for (const QStringView part : integer.split(group)) {
        if (part.isEmpty() || part.size() > 3 || (groups > 0 && part.size() != 3) || !isAllDigits(part))
            return std::nullopt;
        digits += part;
        ++groups;
    }
    return digits;
}

}  // namespace

AmountReading readAmount(QStringView text) {
    const bool negative = text.startsWith(u'-');
    QStringView body = negative || text.startsWith(u'+') ? text.sliced(1) : text;
    if (body.isEmpty() || !std::all_of(body.begin(), body.end(),
                                       [](QChar c) { return c == u'.' || c == u',' || (c >= u'0' && c <= u'9'); }))
        return {0, AmountProblem::NotANumber};
    const qsizetype points = body.count(u'.'), commas = body.count(u',');
    QString integer;
    QStringView decimals;
    if (points + commas == 0) {
        integer = body.toString();
    } else if (points == 0 || commas == 0) {
        if (points + commas > 1) return {0, AmountProblem::Ambiguous};
        const qsizetype mark = std::max(body.indexOf(u'.'), body.indexOf(u','));
        integer = body.first(mark).toString();
        decimals = body.sliced(mark + 1);
    } else {
        const qsizetype mark = std::max(body.lastIndexOf(u'.'), body.lastIndexOf(u','));
        const QChar decimal = body[mark];
        const QChar group = decimal == u'.' ? u',' : u'.';
        const std::optional<QString> digits = ungrouped(body.first(mark), group);
        if (body.count(decimal) != 1 || !digits) return {0, AmountProblem::Ambiguous};
        integer = *digits;
        decimals = body.sliced(mark + 1);
    }
    if (integer.isEmpty() && decimals.isEmpty()) return {0, AmountProblem::NotANumber};
    if (decimals.size() > 2) return {0, AmountProblem::TooManyDecimals};
    qsizetype leadingZeros = 0;
    while (leadingZeros < integer.size() && integer[leadingZeros] == u'0') ++leadingZeros;
    if (integer.size() - leadingZeros > kMaxIntegerDigits) return {0, AmountProblem::TooLarge};
    // QString::toDouble reads with the C locale, whatever the user's regional settings.
    const double value = (integer.isEmpty() ? QStringLiteral("0") : integer).append(u'.').append(decimals).toDouble();
    return {negative ? -value : value, AmountProblem::None};
}

AmountReading readBalanceAmount(QStringView text) {
    text = text.trimmed();
    QString sign;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        sign = text.first(1).toString();
        text = text.sliced(1).trimmed();
    }
    if (text.startsWith(u"R$")) text = text.sliced(2).trimmed();
    return readAmount(QString(sign + text.toString()));
}

QString amountProblemText(const QString& field, const QString& text, AmountProblem problem) {
    const QString value = platform::quotedValue(text);
    switch (problem) {
    case AmountProblem::None:
        break;
    case AmountProblem::NotANumber:
        return QStringLiteral("%1 inválido %2").arg(field, value);
    case AmountProblem::TooManyDecimals:
        return QStringLiteral("%1 %2 com mais de duas casas decimais").arg(field, value);
    case AmountProblem::Ambiguous:
        return QStringLiteral("%1 %2 ambíguo: não se sabe qual é a marca decimal").arg(field, value);
    case AmountProblem::TooLarge:
        return QStringLiteral("%1 %2 grande demais: o máximo é %3")
            .arg(field, value, platform::formatAmount(9'999'999'999'999.99));
    }
    return {};
}

std::optional<QDate> readDate(const QString& value) {
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(\d{4}(\d{2}(\.\d{1,3})?)?)?(\[[^\]]*\])?$)"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

}  // namespace ofx
