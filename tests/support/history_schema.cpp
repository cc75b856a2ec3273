// The objects are dropped in the order their dependencies need.
#include "history_schema.h"

#include <QProcess>

namespace testsupport {

// Brings a test database to the state before the upgrade and runs isql-fb on it. Each drop goes
// through db.exec, so it is committed on its own connection before the next starts.
// runUpgradeScript only builds arguments; runIsql starts the process, feeds it and collects the
// result.
void dropHistoryObjects(const TempDatabase& db) {
    for (const char* statement : {"DROP TRIGGER EXTRATOS_MARCACOES", "DROP TABLE EXTRATO_MARCACOES",
                                  "DROP SEQUENCE EXTRATO_MARCACOES_SEQ", "DROP TABLE EXTRATO_IMPORTACAO_LANCAMENTOS",
                                  "DROP TABLE EXTRATO_IMPORTACOES", "DROP SEQUENCE EXTRATO_IMPORTACOES_SEQ"})
        db.exec(QString::fromLatin1(statement));
}

IsqlRun runIsql(const TempDatabase& db, const QStringList& arguments, const QByteArray& input) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")} + arguments +
                   QStringList{db.path()});
    // The default result, exit code -1 and no output, stands for a process that did not start or
    // did not finish within two minutes.
    if (!isql.waitForStarted()) return {};
    isql.write(input);
    // Closing the channel gives isql its end of input; without it, an isql reading standard input
    // would wait until the timeout.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(120000)) return {};
    // A crash has no meaningful exit code, so it is reported as -1 too, but with whatever was
    // printed.
    return {isql.exitStatus() == QProcess::NormalExit ? isql.exitCode() : -1, QString::fromUtf8(isql.readAll())};
}

IsqlRun runUpgradeScript(const TempDatabase& db) {
    return runIsql(db,
                   {QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                    qEnvironmentVariable("EXTRATOS_SOURCE_DIR") + QStringLiteral("/scripts/upgrade.sql")});
}

}  // namespace testsupport
