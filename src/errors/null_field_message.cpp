// The server writes: validation error for column "TABLE"."COLUMN", value "*** null ***".
#include "errors/null_field_message.h"

#include "platform/dialogs.h"

namespace errors {
namespace {

const QString kNullValue = QStringLiteral("\"*** null ***\"");
const QString kColumnMarker = QStringLiteral("validation error for column");
const QString kValueMarker = QStringLiteral(", value \"*** null ***\"");
constexpr qsizetype kMaxColumnText = 255;

// The text between the two markers as the server gives it (quotes, table prefix); empty when
// either marker is missing.
QString columnText(const QString& message) {
    const qsizetype marker = message.indexOf(kColumnMarker);
    if (marker < 0) return {};
    const qsizetype start = marker + kColumnMarker.size() + 1;  // the blank after the marker
    const qsizetype end = message.indexOf(kValueMarker, start);
    if (end < 0) return {};
    return message.mid(start, end - start).left(kMaxColumnText);
}

}  // namespace

bool NullFieldMessage(const QString& message, QWidget* parent) {
    if (!message.contains(kNullValue)) return false;
    const QString column = columnText(message);
    // Without the markers the column is unknown; the message still says what went wrong.
    const QString text = column.isEmpty()
                             ? QStringLiteral("O campo não pode ficar nulo.")
                             : QStringLiteral("O campo ") + column + QStringLiteral(" não pode ficar nulo.");
    platform::dialogs().showMessage(platform::MessageKind::Error, text, parent);
    return true;
}

}  // namespace errors
