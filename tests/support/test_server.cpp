// Reads what scripts/firebird-server left in its folder.
#include "test_server.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {
namespace {

// Reads the file anew at each call and keeps no copy, so a restarted server's new port or
// passwords are picked up. The bytes come back as stored, line end included, which is why the
// callers trim them.
QByteArray serverFile(const QString& name) {
    const QString dir = qEnvironmentVariable("EXTRATOS_TEST_SERVER_DIR");
    // qEnvironmentVariable() gives an empty string for an unset variable as well as an empty one.
    // Without this check the path would become "/port", at the root of the file system.
    if (dir.isEmpty()) throw std::runtime_error("EXTRATOS_TEST_SERVER_DIR is not set");
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the private test server is not running: no " + file.fileName().toStdString());
    return file.readAll();
}

}  // namespace

QString TestServer::address() {
    return QStringLiteral("127.0.0.1/") + QString::fromLatin1(serverFile(QStringLiteral("port")).trimmed());
}

QString TestServer::sysdbaPassword() {
    return QString::fromUtf8(serverFile(QStringLiteral("sysdba.password")).trimmed());
}

// Expects one user per line, name and password parted by a single space. Case is ignored in the
// name but kept in the password.
QString TestServer::password(const QString& user) {
    for (const QByteArray& line : serverFile(QStringLiteral("users")).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // A line without exactly two fields is skipped, as is the empty piece that split() leaves
        // after a final line end.
        if (fields.size() == 2 && QString::fromUtf8(fields[0]).compare(user, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(fields[1]);
    }
    throw std::runtime_error("the private test server has no user " + user.toStdString());
}

TempDatabase TestServer::createDatabase(Charset charset) {
    return TempDatabase(address(), QStringLiteral("SYSDBA"), sysdbaPassword(), charset);
}

int TestServer::attachmentCount(const QString& connectionString) {
    fb::Database database;
    database.setDatabaseName(connectionString);
    database.params() = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + sysdbaPassword()};
    database.connect();
    fb::Transaction transaction(database);
    fb::Query query(database, transaction);
    transaction.start();
    // MON$ATTACHMENTS covers the connected database alone, and the system flag leaves out the
    // engine's own background attachments. Firebird freezes its monitoring tables for the length
    // of a transaction, so the new transaction of each call is what makes the count current.
    query.setSql({QStringLiteral("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS"),
                  QStringLiteral("WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")});
    query.open();
    return int(query.field(QStringLiteral("N")).asInteger());
}

}  // namespace testsupport
