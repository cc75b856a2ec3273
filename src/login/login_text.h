// Text rules of the login check: the server part of a database path, ASCII-only upper case, and
// the longest user name the server takes.
#pragma once

#include <QString>

namespace login {

// The text before the first ":" ("host/port:/path/file.fdb" gives "host/port"); empty without one.
QString serverPart(const QString& databasePath);

// Upper case for the letters a to z only: accented letters keep their case, as the server's
// user list stores names.
QString upperAsciiLetters(const QString& text);

// The server holds a user name in 31 bytes of UTF-8, where an accented letter takes two.
constexpr int kMaxUserNameBytes = 31;

// Why the server cannot take `userName` ("O nome de usuário tem no máximo 31 caracteres."),
// or empty when it can. A longer name stops a Firebird 3 server with an assertion, so it must
// never be sent.
QString userNameProblem(const QString& userName);

// Throws platform::AppError with userNameProblem's text when there is one.
void checkUserName(const QString& userName);

}  // namespace login
