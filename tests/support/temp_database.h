// A fresh database with the module's schema in a temporary folder, removed at the end: a file
// for the embedded engine, or one made by the private test server.
#pragma once

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fb {
class Database;
}

namespace testsupport {

enum class Charset { Win1252, None, Utf8 };

class TempDatabase {
public:
    // An embedded database file, opened as SYSDBA (the embedded engine checks no password).
    explicit TempDatabase(Charset charset = Charset::Win1252);
    // A database created by the server at `server` ("host/port") with these credentials.
    TempDatabase(const QString& server, const QString& user, const QString& password,
                 Charset charset = Charset::Win1252);
    ~TempDatabase() = default;  // the folder and its database go with it
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    const QString& path() const { return path_; }
    // What fb::Database::setDatabaseName takes: the path, or "server:path".
    QString connectionString() const;
    // "user_name=" and "password=" lines of the creator.
    QStringList params() const;
    // Names the database and its parameters on `database` and connects it.
    void connect(fb::Database& database) const;
    // The same through a relay listening on this machine's `port` in front of its server.
    void connectThrough(int port, fb::Database& database) const;

    // Runs one statement on a connection of its own and commits. The text goes to the server as
    // it is (":i" inside an EXECUTE BLOCK stays a PSQL variable).
    void exec(const QString& sql) const;
    // Lets users other than the creator read and write the two tables, as the README asks of an
    // administrator.
    void grantToPublic() const;

private:
    void create(Charset charset);

    QTemporaryDir dir_;
    QString path_;
    QString server_;
    QString user_;
    QString password_;
};

// The statements of an isql script of the source tree (SET TERM understood), without comments
// and COMMITs.
QStringList scriptStatements(const QString& relativePath);
// Those of scripts/schema.sql.
QStringList schemaStatements();

// The first column of the first row of `sql`, read in a transaction of its own on `connected`.
qint64 scalar(fb::Database& connected, const QString& sql);

// A connection of its own to a test database with a started transaction and one query on it:
// for fixtures that write (commit the transaction) and for reading back what the module stored.
class Session {
public:
    explicit Session(const TempDatabase& db);

    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query query{database, transaction};
};

}  // namespace testsupport
