// The private Firebird server that ctest starts for the tests needing a login or the services
// manager (scripts/firebird-server, folder in EXTRATOS_TEST_SERVER_DIR).
#pragma once

#include "temp_database.h"

#include <QString>

namespace testsupport {

class TestServer {
public:
    // Each throws std::runtime_error when the server's folder or one of its files is missing.
    static QString address();  // "127.0.0.1/PORT"
    static QString sysdbaPassword();
    static QString password(const QString& user);  // of a user the server was started with

    // A fresh WIN1252 database with the schema, created by the server, removed at scope end.
    static TempDatabase createDatabase(Charset charset = Charset::Win1252);

    // Attachments to that database other than the one this call makes to count them.
    static int attachmentCount(const QString& connectionString);
};

}  // namespace testsupport
