// Text rules of the login check: the server part of a database path, ASCII-only upper case, and
// wiping a typed password.
#pragma once

#include <QString>

namespace login {

// The text before the first ":" ("host/port:/path/file.fdb" gives "host/port"); empty without one.
QString serverPart(const QString& databasePath);

// Upper case for the letters a to z only: accented letters keep their case, as the server's
// user list stores names.
QString upperAsciiLetters(const QString& text);

// Overwrites the characters of `secret` where they lie (every copy that shares them sees zeros),
// then empties it. A text built into the program is not a secret and is left alone.
void wipeSecret(QString& secret);

}  // namespace login
