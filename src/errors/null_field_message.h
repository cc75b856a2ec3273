// Turns the database's not-null violation into a short message naming the column.
#pragma once

#include <QString>

class QWidget;

namespace errors {

// True when `message` reports a null value in a not-null column; the error box was shown then.
bool NullFieldMessage(const QString& message, QWidget* parent = nullptr);

}  // namespace errors
