// A Firebird server of the test's own (scripts/firebird-server), which the test may stop and start
// again; the server that the whole test run shares is never touched.
#pragma once

#include "temp_database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace fb {
class Database;
}

namespace reliability {

class PrivateServer {
public:
    struct User {
        QString name;
        QString password;  // empty: a random one
        QString names;     // first, middle and last, separated by blanks ("-" for an empty one)
    };
    // Starts it with the users LFZHWM, GERENTE10, MARIA and `more`, each with its password for
    // as long as the object lives, also when the server is started again.
    explicit PrivateServer(const QList<User>& more = {});
    ~PrivateServer();  // stops it
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Both return when the script has finished: the process is gone, or it answers on its port.
    // A new start listens on a new port and has a new SYSDBA password.
    void stop();
    void start();
    // SIGSTOP and SIGCONT to the server process: it keeps its connections and answers nothing
    // while frozen. stop() and the destructor thaw it first.
    void freeze();
    void thaw();

    QString address() const;  // "127.0.0.1/PORT" of the running server
    QString password(const QString& user) const;
    QString sysdbaPassword() const;

    // A WIN1252 database with the schema, that every user may read and write; its file outlives
    // restarts of the server.
    std::unique_ptr<testsupport::TempDatabase> createDatabase() const;
    // The connection string of that file on the server as it runs now.
    QString connectionString(const testsupport::TempDatabase& database) const;
    // Connects `connection` to that file as `user` (SYSDBA included).
    void connect(fb::Database& connection, const testsupport::TempDatabase& database, const QString& user) const;
    // The first column of the first row of `sql`, read as SYSDBA.
    qint64 scalar(const testsupport::TempDatabase& database, const QString& sql) const;

private:
    void run(const QStringList& arguments);
    QString serverFile(const QString& name) const;

    QTemporaryDir dir_;
    QString serverDir_;
    QString usersFile_;
    QHash<QString, QString> passwords_;
    bool frozen_ = false;
};

}  // namespace reliability
