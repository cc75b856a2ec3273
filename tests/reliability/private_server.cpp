// Runs scripts/firebird-server with a users file of the test's own, so that a restart keeps the
// users and their passwords.
#include "private_server.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <stdexcept>

namespace reliability {
namespace {

// Longest wait in milliseconds for one call of the script. A start or stop that takes longer
// counts as failed, and run() throws.
constexpr int kScriptLimitMs = 60000;

// Draws 20 characters from letters and digits, leaving out look-alikes such as I, O, l, 0 and 1.
// No blank is among them, so the password stays one field of its line in the users file.
QString randomPassword() {
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    // sizeof counts the closing NUL and bounded() excludes its limit, so the index stops at the
    // last letter and the NUL is never drawn.
    for (int i = 0; i < 20; ++i)
        password += QChar(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return password;
}

}  // namespace

PrivateServer::PrivateServer(const QList<User>& more) {
    if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
    serverDir_ = dir_.filePath(QStringLiteral("server"));
    usersFile_ = dir_.filePath(QStringLiteral("users.txt"));
    // These three have an empty password and so get a random one below. A name that comes again in
    // `more` is written as a second line, and passwords_ keeps the later password.
    QList<User> users{{QStringLiteral("LFZHWM"), {}, QStringLiteral("ADMIN 99 SISTEMA")},
                      {QStringLiteral("GERENTE10"), {}, QStringLiteral("GERENTE 10 SILVA")},
                      {QStringLiteral("MARIA"), {}, QStringLiteral("maria clara dos anjos")}};
    users << more;
    QFile file(usersFile_);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the users file");
    // The rights are narrowed before the first password is written, so no other account can read
    // one.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const User& user : users) {
        const QString password = user.password.isEmpty() ? randomPassword() : user.password;
        // The key is in upper case, as password() looks it up, so callers may write the name in
        // any case.
        passwords_.insert(user.name.toUpper(), password);
        file.write(QStringLiteral("%1 %2 %3\n").arg(user.name, password, user.names).toUtf8());
    }
    // Closing flushes the buffered lines; the script started next must find the whole file.
    file.close();
    start();
}

// stop() throws when the script fails, and an exception that leaves a destructor ends the program,
// hence the catch. The members go after this body, so the folder is removed only once the stop was
// tried.
PrivateServer::~PrivateServer() {
    try {
        stop();
    } catch (const std::exception&) {
        // The folder goes anyway; a server left running would show in the next test's log.
    }
}

// Runs the script from the source tree that EXTRATOS_SOURCE_DIR names and waits for it. The
// channels are merged so that the exception carries what the script wrote to stderr too.
void PrivateServer::run(const QStringList& arguments) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("EXTRATOS_SOURCE_DIR") + QStringLiteral("/scripts/firebird-server"), arguments);
    // waitForFinished() is false on a timeout and also when the script could not be started. The
    // exit code means something only after a normal exit, so it is tested last.
    if (!script.waitForFinished(kScriptLimitMs) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
        throw std::runtime_error("firebird-server " + arguments.join(u' ').toStdString() +
                                 " failed: " + script.readAll().toStdString());
}

// Passes the same folder and users file at each start, which is what keeps the passwords valid
// over a restart.
void PrivateServer::start() { run({QStringLiteral("start"), serverDir_, QStringLiteral("--users"), usersFile_}); }

// A process held by SIGSTOP does not handle a request to end until SIGCONT, so a frozen server is
// thawed before the script is called.
void PrivateServer::stop() {
    thaw();
    run({QStringLiteral("stop"), serverDir_});
}

// Reads the process id from the server's folder and throws when that file cannot be read. frozen_
// is set only after the signal was delivered, so thaw() never acts on a freeze that failed.
void PrivateServer::freeze() {
    if (::kill(pid_t(serverFile(QStringLiteral("pid")).toLongLong()), SIGSTOP) != 0)
        throw std::runtime_error("cannot stop the private server's process");
    frozen_ = true;
}

void PrivateServer::thaw() {
    // Makes a call without a freeze harmless, which lets stop() call thaw() each time.
    if (!frozen_) return;
    ::kill(pid_t(serverFile(QStringLiteral("pid")).toLongLong()), SIGCONT);
    frozen_ = false;
}

// Reads one of the small files in the server's folder, without its line end. Nothing is cached,
// because a restart changes the port and the SYSDBA password.
QString PrivateServer::serverFile(const QString& name) const {
    QFile file(QDir(serverDir_).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the private server is not running");
    return QString::fromUtf8(file.readAll().trimmed());
}

QString PrivateServer::address() const { return QStringLiteral("127.0.0.1/") + serverFile(QStringLiteral("port")); }

// An unknown user gives an empty string, not an error.
QString PrivateServer::password(const QString& user) const { return passwords_.value(user.toUpper()); }

QString PrivateServer::sysdbaPassword() const { return serverFile(QStringLiteral("sysdba.password")); }

std::unique_ptr<testsupport::TempDatabase> PrivateServer::createDatabase() const {
    auto database = std::make_unique<testsupport::TempDatabase>(address(), QStringLiteral("SYSDBA"), sysdbaPassword());
    database->grantToPublic();
    return database;
}

QString PrivateServer::connectionString(const testsupport::TempDatabase& database) const {
    return address() + u':' + database.path();
}

// Name and login parameters must be set before connect(). SYSDBA is not in passwords_; its
// password comes from the server's own file, in whatever case the name is written.
void PrivateServer::connect(fb::Database& connection, const testsupport::TempDatabase& database,
                            const QString& user) const {
    connection.setDatabaseName(connectionString(database));
    const QString secret =
        user.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) == 0 ? sysdbaPassword() : password(user);
    connection.params() = {QStringLiteral("user_name=") + user, QStringLiteral("password=") + secret};
    connection.connect();
}

// Opens a connection of its own for each call, so it works after a restart although earlier
// connections are lost.
qint64 PrivateServer::scalar(const testsupport::TempDatabase& database, const QString& sql) const {
    fb::Database connection;
    connect(connection, database, QStringLiteral("SYSDBA"));
    return testsupport::scalar(connection, sql);
}

}  // namespace reliability
