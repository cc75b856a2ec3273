// Overwriting a secret where it lies, so a password does not outlive its use in freed memory.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Overwrites the characters of `secret` where they lie (every copy that shares them sees zeros),
// then empties it. A text built into the program is not a secret and is left alone.
void wipeSecret(QString& secret);
void wipeSecret(QByteArray& secret);

}  // namespace platform
