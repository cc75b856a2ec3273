// Blanks and quoting, written once for the readers, the lists and the search.
#include "platform/text_values.h"

namespace platform {

QStringView withoutTrailingBlanks(QStringView text) {
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    return text;
}

QString quotedValue(QStringView value) {
    constexpr qsizetype kShown = 60;
    if (value.size() <= kShown) return u'"' + value.toString() + u'"';
    // 59 units are kept, so with the "…" the quoted part is 60 long: a value of 61 loses its last
    // two.
    qsizetype cut = kShown - 1;
    // A kept high surrogate would lose its other half to the cut, so it goes too and 58 units
    // remain.
    if (value[cut - 1].isHighSurrogate()) --cut;
    return u'"' + value.first(cut).toString() + QStringLiteral("…\"");
}

QString filledIn(QStringView pattern, const QStringList& arguments) {
    QString text;
    text.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only one digit is read: "%12" is argument 1 followed by "2", and "%0" or a final "%" is
        // copied as it is.
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const qsizetype index = pattern[i + 1].unicode() - u'1';
            // A marker without an argument stays in the text, as "%3" does with two arguments.
            if (index < arguments.size()) {
                text += arguments[index];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace platform
