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
    qsizetype cut = kShown - 1;
    if (value[cut - 1].isHighSurrogate()) --cut;
    return u'"' + value.first(cut).toString() + QStringLiteral("…\"");
}

}  // namespace platform
