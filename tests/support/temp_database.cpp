// Creation through the object interface (IProvider::createDatabase), then the schema script
// statement by statement.
#include "temp_database.h"

#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

using namespace fb::client;

namespace {

// Creates a Firebird database for each TempDatabase, fills it from the schema script and opens
// connections to it. Both constructors end in create, which makes the file through the object
// interface, detaches, and reconnects through fb::Database to run the script's statements one by
// one. Later work goes through connect, so it uses the creator's credentials. The scripts are
// found through EXTRATOS_SOURCE_DIR, and a test run without it stops with an exception.
QString sourceDir() {
    const QString dir = qEnvironmentVariable("EXTRATOS_SOURCE_DIR");
    if (dir.isEmpty()) throw std::runtime_error("EXTRATOS_SOURCE_DIR is not set");
    return dir;
}

// The embedded engine keeps its lock files in /tmp/firebird, which the server package gives to
// its own group: a user outside it gets a folder of its own, set before the engine first loads.
void useWritableLockFolder() {
    // A folder chosen from outside wins, and a writable default needs no replacement.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK") || QFileInfo(QStringLiteral("/tmp/firebird")).isWritable()) return;
    // The user id keeps users apart while processes of one user share the folder: id 1000 gets
    // firebird-lock-1000.
    const QString folder = QDir::temp().filePath(QStringLiteral("firebird-lock-%1").arg(getuid()));
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void execute(fb::Database& database, const QString& sql) {
    fb::Transaction transaction(database);
    transaction.start();
    Status status;
    const QByteArray text = database.codec().encode(sql);
    // The length is that of the encoded bytes, not of the QString, and 3 is the SQL dialect, the
    // same one the database is created with.
    database.attachment()->execute(&status, transaction.handle(), unsigned(text.size()), text.constData(), 3, nullptr,
                                   nullptr, nullptr, nullptr);
    // Each statement is committed by itself, so a table exists for the statements after it that
    // refer to it.
    transaction.commit();
}

}  // namespace

QStringList scriptStatements(const QString& relativePath) {
    QFile file(sourceDir() + u'/' + relativePath);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + relativePath.toStdString());
    // isql's SET TERM changes what ends a statement, so that a trigger's body can hold ";".
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString terminator = QStringLiteral(";");
    QStringList statements;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // The comment is cut before the terminator is looked for, so "COMMIT; -- done" still ends
        // its statement.
        const QString code = line.section(QStringLiteral("--"), 0, 0);
        current += code + u'\n';
        // A terminator counts only at the end of a line; two statements on one line would come out
        // as one.
        if (!code.trimmed().endsWith(terminator)) continue;
        QString statement = current.trimmed();
        statement.chop(terminator.size());
        current.clear();
        // "SET TERM ^ ;" ends with the current ";" and makes "^" the terminator, so a trigger's
        // lines ending in ";" pile up until "END^". "SET TERM ; ^" then switches back. Neither
        // line is SQL for the server, so neither is returned.
        if (const QRegularExpressionMatch term = setTerm.match(statement.trimmed()); term.hasMatch()) {
            terminator = term.captured(1);
            continue;
        }
        // COMMIT is left out because execute commits after each statement.
        if (statement.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) != 0) statements << statement;
    }
    // Text left over means the last terminator is missing; throwing avoids running a script with
    // its end silently dropped.
    if (!current.trimmed().isEmpty()) throw std::runtime_error(relativePath.toStdString() + " ends inside a statement");
    return statements;
}

QStringList schemaStatements() { return scriptStatements(QStringLiteral("scripts/schema.sql")); }

TempDatabase::TempDatabase(Charset charset) : user_(QStringLiteral("SYSDBA")) { create(charset); }

TempDatabase::TempDatabase(const QString& server, const QString& user, const QString& password, Charset charset)
    : server_(server), user_(user), password_(password) {
    create(charset);
}

void TempDatabase::create(Charset charset) {
    if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
    useWritableLockFolder();
    path_ = QDir(dir_.path()).filePath(QStringLiteral("extratos.fdb"));
    Status status;
    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    Owned<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&status, isc_dpb_user_name, user_.toUtf8().constData());
    if (!password_.isEmpty()) dpb->insertString(&status, isc_dpb_password, password_.toUtf8().constData());
    // The order must follow the Charset enumerators, since the value is the index: Utf8 is 2 and
    // picks "UTF8".
    const char* const names[] = {"WIN1252", "NONE", "UTF8"};
    dpb->insertString(&status, isc_dpb_set_db_charset, names[int(charset)]);
    // This is the connection's character set, which stays WIN1252 whatever the database itself is
    // created with.
    dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1252");
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    dpb->insertInt(&status, isc_dpb_page_size, 8192);
    const QByteArray name = QFile::encodeName(connectionString());
    Ref<Firebird::IAttachment> attachment(
        provider->createDatabase(&status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
    // In Firebird's object interface a successful detach also releases the attachment, so it must
    // not be used afterwards.
    attachment->detach(&status);
    attachment.release();

    fb::Database database;
    connect(database);
    for (const QString& statement : schemaStatements()) execute(database, statement);
}

// A server "localhost/3051" gives "localhost/3051:" and then the path. The path lies in this
// machine's temporary folder, so the server has to see the same file system.
QString TempDatabase::connectionString() const { return server_.isEmpty() ? path_ : server_ + u':' + path_; }

QStringList TempDatabase::params() const {
    QStringList lines{QStringLiteral("user_name=") + user_};
    if (!password_.isEmpty()) lines << QStringLiteral("password=") + password_;
    return lines;
}

void TempDatabase::connect(fb::Database& database) const {
    database.setDatabaseName(connectionString());
    database.params() = params();
    database.connect();
}

void TempDatabase::connectThrough(int port, fb::Database& database) const {
    // The port is filled in first and the path last, so a percent sign in the path is not taken
    // for a place to fill. The relay's address replaces server_ here.
    database.setDatabaseName(QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path_));
    database.params() = params();
    database.connect();
}

void TempDatabase::exec(const QString& sql) const {
    fb::Database database;
    connect(database);
    execute(database, sql);
}

// Runs as the creator, because exec connects with the creator's credentials.
void TempDatabase::grantToPublic() const {
    exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON EXTRATOS TO PUBLIC"));
    exec(QStringLiteral("GRANT SELECT ON EXTRATO_SALDOS TO PUBLIC"));
    exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON EXTRATO_IMPORTACAO_TRAVAS TO PUBLIC"));
}

// Needs a connected database. Having its own transaction, it does not see rows that another one,
// such as a Session's, has yet to commit.
qint64 scalar(fb::Database& connected, const QString& sql) {
    fb::Transaction transaction(connected);
    fb::Query query(connected, transaction);
    transaction.start();
    query.setSql({sql});
    query.open();
    return query.value(0, 0).toLongLong();
}

// The members are already built on the unconnected database, in the order they are declared; the
// transaction can start only once the connection is open.
Session::Session(const TempDatabase& db) {
    db.connect(database);
    transaction.start();
}

}  // namespace testsupport
