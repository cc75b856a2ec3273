// Text rules of the login check: the server part of a database path and ASCII-only upper case.
#pragma once

#include <QString>

namespace login {

// The text before the first ":" ("host/port:/path/file.fdb" gives "host/port"); empty without one.
QString serverPart(const QString& databasePath);

// Upper case for the letters a to z only: accented letters keep their case, as the server's
// user list stores names.
QString upperAsciiLetters(const QString& text);

}  // namespace login
