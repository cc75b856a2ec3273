// Fixed-width padding and character replacement of the search texts.
#include "browser/text_pad.h"

#include <algorithm>

namespace browser {

QString PadText(QChar fill, QChar direction, const QString& text, int width) {
    // A negative width counts as 0, so the length given to first() is never below zero and the
    // result is then empty.
    const qsizetype target = std::max(width, 0);
    if (text.size() >= target) return text.first(target);
    const QString filling(target - text.size(), fill);
    if (direction == u'A') return filling + text;
    if (direction == u'D') return text + filling;
    return text;
}

QString ReplaceChar(const QString& text, const QString& find, const QString& replacement) {
    if (find.size() != 1) return text;
    // The edit is made on a copy, as the argument is const; an empty replacement removes each
    // match.
    return QString(text).replace(find.front(), replacement);
}

}  // namespace browser
