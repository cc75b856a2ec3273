// What the clerk reads for a failure: the database layer's facts put into Portuguese.
#pragma once

#include "platform/app_error.h"

#include <QString>

namespace errors {

// A database failure the clerk can act on (a lost or refused connection, a table or row held by
// another user, a wrong password, ...) gets a Portuguese first line before the server's text; a
// value refused before it was sent says which field and why; a fault the database layer found
// itself is worded from its arguments; any other message stays as it is.
QString clerkMessage(const platform::AppError& error);

}  // namespace errors
