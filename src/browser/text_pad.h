// Fixed-width padding and character replacement of the search texts.
#pragma once

#include <QChar>
#include <QString>

namespace browser {

// Brings `text` to `width` characters: `direction` 'A' fills before it, 'D' after it (exact
// letters; anything else fills nothing); a longer text is cut to its first `width` characters.
QString PadText(QChar fill, QChar direction, const QString& text, int width);

// Replaces every character equal to `find` (a one-character text) by `replacement`; any other
// `find` matches nothing.
QString ReplaceChar(const QString& text, const QString& find, const QString& replacement);

}  // namespace browser
