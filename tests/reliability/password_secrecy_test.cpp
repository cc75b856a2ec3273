// A password is never shown, logged, written to a file or passed on a command line: the module's
// messages, its SQL monitor, its error log, and the reference host's command line and folder.
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include "browser/details_dialog.h"
#include "browser/main_window.h"
#include "login/login_dialog.h"
#include "module/startup.h"
#include "platform/application.h"
#include "platform/win1252.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::TestServer;

// The files under `folder` that hold one of `secrets`.
QStringList filesHolding(const QString& folder, const QStringList& secrets, QDirIterator::IteratorFlags flags) {
    QStringList found;
    // Hidden takes in dot files as well. Without the Subdirectories flag the search stays in the
    // folder itself.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, flags);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is passed over, so the result speaks for the readable ones.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        for (const QString& secret : secrets)
            if (bytes.contains(secret.toUtf8())) found << file.fileName();
    }
    return found;
}

QStringList holding(const QStringList& texts, const QStringList& secrets) {
    // The offending texts are returned instead of a yes or no, so a failed comparison with the
    // empty list shows where the password turned up.
    QStringList found;
    for (const QString& text : texts)
        for (const QString& secret : secrets)
            if (text.contains(secret)) found << text;
    return found;
}

// The message handler is a plain function pointer, so its lambda can capture nothing and reaches
// the lines through this function. The list lives as long as the program, which is why the test
// clears it first.
QStringList& capturedLog() {
    static QStringList lines;
    return lines;
}

class PasswordSecrecy : public ::testing::Test {
protected:
    void SetUp() override {
        db.grantToPublic();
        // The entry gives the details dialog something to open.
        db.exec(QStringLiteral(
            "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
            "VALUES (CURRENT_DATE, '0000', '1', 'DEPOSITO', 250, 'C', 'NÃO', '0001', '12345-6')"));
    }

    const testsupport::TempDatabase db = TestServer::createDatabase();
    const QString maria = TestServer::password(QStringLiteral("MARIA"));
    const QString manager = TestServer::password(QStringLiteral("GERENTE10"));
    // The random number makes this password new in each run, so finding it in a log or file points
    // to this run and not to chance or an older one.
    const QString wrong = QStringLiteral("Errada%1").arg(QRandomGenerator::global()->generate64());
    // Members are initialised in the order declared, so this list has to come after the three
    // passwords it copies.
    const QStringList secrets{maria, manager, wrong};
};

TEST_F(PasswordSecrecy, NoMessageLogLineOrFileOfTheModuleHoldsOne) {
    testsupport::ScriptedDialogs dialogs;
    // Turns on the SQL monitor's debug output, so that statements reach the handler installed
    // below.
    QLoggingCategory::setFilterRules(QStringLiteral("extratos.sql.debug=true"));
    capturedLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { capturedLog() << text; });
    QWidget host;
    QList<QPointer<browser::TFormPrincipal>> windows;
    // Each window gets the next module number, starting from 1, and is kept in the list so that it
    // can be deleted before the files are searched.
    auto open = [&](const QString& password) {
        windows << module::openModuleWindow({QStringLiteral("Extratos"), &host, int(windows.size()) + 1,
                                             db.connectionString(), QStringLiteral("MARIA"), password});
        return windows.back().data();
    };
    // The answer for the login dialog is queued first, since the button's click opens the dialog
    // and waits for it. GERENTE10 is the user both times; the password decides the outcome.
    auto login = [&](browser::TFormPrincipal& window, const QString& password) {
        dialogs.answerModal([password](QDialog& shown) {
            auto& dialog = dynamic_cast<login::TFormLogin&>(shown);
            control<QLineEdit>(dialog, "EUsuario")->setText(QStringLiteral("GERENTE10"));
            control<QLineEdit>(dialog, "ESenha")->setText(password);
            return int(QDialog::Accepted);
        });
        control<QPushButton>(window, "BtSaldos")->click();
    };

    open(wrong);  // "limited resources", with the server's refusal
    browser::TFormPrincipal* window = open(maria);
    dialogs.answerModal([](QDialog& dialog) {
        // Past the field's own limit, for the database layer's refusal.
        QComboBox* mark = control<QComboBox>(dynamic_cast<browser::TFormDetalhes&>(dialog), "CLocalizar");
        // "SIMMM" has five characters and the column takes 3. With the field's limit raised to 10
        // the text gets through to the database layer, whose error is logged.
        mark->lineEdit()->setMaxLength(10);
        mark->setEditText(QStringLiteral("SIMMM"));
        return int(QDialog::Accepted);
    });
    // Modal answers are used in order: the first fills the dialog in, this one closes it when it
    // comes back.
    dialogs.answerModal([](QDialog&) { return int(QDialog::Rejected); });  // given back after the error
    control<QAction>(*window, "Detalhes1")->trigger();                     // too long for its column: refused, logged
    dialogs.answerInput(QStringLiteral("abc"));
    control<QPushButton>(*window, "Button2")->click();  // a bad amount, logged
    login(*window, wrong);                              // refused
    login(*window, manager);                            // opens the panel: the figures read on connections of their own
    // Changes the period while the panel is open, so the SQL this causes is captured too.
    control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate().addDays(-1));

    // The handler and the filter rules are global to the program. They are put back before the
    // first assertion, because a failed ASSERT leaves the function at once.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    for (const QPointer<browser::TFormPrincipal>& opened : windows) delete opened.data();

    const QStringList shown = dialogs.messageTexts();
    // One each for the refused connection, the mark too long, the bad amount and the refused
    // login; the manager's login adds none.
    ASSERT_EQ(shown.size(), 4) << shown.join(u'|').toStdString();
    EXPECT_EQ(holding(shown, secrets), QStringList());
    // Shows that the monitor was really captured; an empty list would pass the next check without
    // proving anything.
    EXPECT_FALSE(capturedLog().filter(QStringLiteral("SELECT")).isEmpty());
    EXPECT_EQ(holding(capturedLog(), secrets), QStringList());

    const QString exeFolder = QFileInfo(platform::exeName()).absolutePath();
    QFile log(QDir(exeFolder).filePath(QStringLiteral("ZVKError.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is written in Windows-1252, so it is decoded before looking for accented words.
    // Finding the refusal of the mark shows that the file searched next is the one the module
    // writes to.
    EXPECT_TRUE(platform::fromWin1252(log.readAll()).contains(QStringLiteral("o máximo é 3")));
    // The program's folder is searched without its subfolders, the database's folder with them.
    EXPECT_EQ(filesHolding(exeFolder, secrets, QDirIterator::NoIteratorFlags), QStringList());
    EXPECT_EQ(filesHolding(QFileInfo(db.path()).absolutePath(), secrets, QDirIterator::Subdirectories), QStringList());
}

TEST_F(PasswordSecrecy, TheHostTakesItFromTheEnvironmentNeverFromItsCommandLine) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The host and the module run from copies in a folder of the test's own, so whatever they
    // write beside themselves is found by the search at the end.
    const QString hostProgram = folder.filePath(QStringLiteral("extratos-host"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(EXTRATOS_HOST_PATH), hostProgram));
    ASSERT_TRUE(QFile::setPermissions(hostProgram, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(EXTRATOS_MODULE_PATH), folder.filePath(QStringLiteral("libextratos.so"))));

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child process alone; the test's own environment does not change.
    environment.insert(QStringLiteral("ISC_PASSWORD"), maria);
    host.setProcessEnvironment(environment);
    // With the error output merged in, the one readAll at the end covers both channels.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(hostProgram, {QStringLiteral("--database"), db.connectionString(), QStringLiteral("--user"),
                             QStringLiteral("MARIA"), QStringLiteral("--open"), QStringLiteral("Extratos")});
    ASSERT_TRUE(host.waitForStarted());
    // Open once the module's connection shows on the server.
    const QDeadlineTimer deadline(60000);
    // waitForFinished(100) is both the pause between polls and the check that the host still runs:
    // it returns false while it does. A host that ends early stops the test with its output, and
    // after 60 seconds without a connection the next assertion fails.
    while (TestServer::attachmentCount(db.connectionString()) == 0 && !deadline.hasExpired())
        ASSERT_FALSE(host.waitForFinished(100)) << host.readAll().toStdString();
    ASSERT_GT(TestServer::attachmentCount(db.connectionString()), 0) << "the host did not open the module";

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(host.processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray arguments = cmdline.readAll();
    // Finding "--user" proves that the command line was really read, so the password's absence
    // below means something.
    EXPECT_TRUE(arguments.contains("--user")) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(maria.toUtf8()));
    // The starting environment stays readable by the same user: the host wipes the value there.
    QFile environ(QStringLiteral("/proc/%1/environ").arg(host.processId()));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    EXPECT_FALSE(environ.readAll().contains(maria.toUtf8()));
    QProcess ps;
    // -ww lifts the limit on the line's width; a cut line could hide a password at its end.
    ps.start(QStringLiteral("ps"), {QStringLiteral("-ww"), QStringLiteral("-o"), QStringLiteral("args="),
                                    QStringLiteral("-p"), QString::number(host.processId())});
    ASSERT_TRUE(ps.waitForFinished(30000));
    const QByteArray listed = ps.readAllStandardOutput();
    // The program's name shows that ps listed this process and did not come back empty.
    EXPECT_TRUE(listed.contains("extratos-host")) << listed.toStdString();
    EXPECT_FALSE(listed.contains(maria.toUtf8()));

    // The database client keeps the process alive on SIGTERM; nothing of the host's is lost here.
    host.kill();
    // The host has to be gone before the last checks, so that its output is complete and it writes
    // no more files.
    ASSERT_TRUE(host.waitForFinished(30000));
    // The readAll in the loop above runs only when its assertion fails, so here the output is
    // still whole, from the start on.
    EXPECT_FALSE(host.readAll().contains(maria.toUtf8()));
    // Looks for all three passwords, not just the one the host was given.
    EXPECT_EQ(filesHolding(folder.path(), secrets, QDirIterator::Subdirectories), QStringList());
}

}  // namespace
}  // namespace reliability
