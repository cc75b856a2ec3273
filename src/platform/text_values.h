// Small rules for texts the module compares or shows: the blanks the database ignores, and a value
// quoted in a message.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

// The server compares texts as if padded with blanks: "TARIFA " equals "TARIFA". A view into
// `text`, so it lives no longer than the text.
QStringView withoutTrailingBlanks(QStringView text);

// A value for a message: in double quotes, and cut to 60 characters ending in "…" when longer, so
// that a huge bad field cannot flood the message box or the log. A character outside the basic
// plane is never cut in two.
QString quotedValue(QStringView value);

// `pattern` with each of %1 to %9 replaced by that argument, in one pass: a value that itself holds
// "%2" stays as it is (a chain of QString::arg would fill it in).
QString filledIn(QStringView pattern, const QStringList& arguments);

}  // namespace platform
