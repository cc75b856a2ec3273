// The database server stops in the middle of an import: what the user is told, what stays stored,
// and how the work goes on once the server is back.
#include "bank_file.h"
#include "module_windows.h"
#include "private_server.h"
#include "scripted_dialogs.h"

#include "browser/main_window.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::numberedLines;
using testsupport::writeBankFile;

const QString kHint = QStringLiteral("\n\nPara mais informações fale com o Administrador do Sistema");
const QString kDone = QStringLiteral("Importação Concluída.");
constexpr int kLines = 300;
constexpr int kStopAtLine = 120;

// Counts groups of entries that agree in these eight columns; 0 means that no entry was stored
// twice. LOCALIZADO is not compared.
const QString kDuplicateGroups = QStringLiteral(
    "SELECT COUNT(*) FROM (SELECT 1 AS X FROM EXTRATOS GROUP BY DATA, AGO, DOCUMENTO, HISTORICO, SITUACAO, AG, CONTA, VALOR "
    "HAVING COUNT(*) > 1)");
// Counts entries with a NULL in one of the columns that SetUp() fills too; a half-written line
// would show here.
const QString kIncompleteRows = QStringLiteral(
    "SELECT COUNT(*) FROM EXTRATOS WHERE DATA IS NULL OR AGO IS NULL OR DOCUMENTO IS NULL OR HISTORICO IS NULL "
    "OR VALOR IS NULL OR SITUACAO IS NULL OR LOCALIZADO IS NULL OR AG IS NULL OR CONTA IS NULL");
const QString kRows = QStringLiteral("SELECT COUNT(*) FROM EXTRATOS");

// Each test gets a server, a database and a folder of its own, so stopping the server disturbs no
// other test.
class ServerLossDuringImport : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(files.isValid());
        // One entry already there, so that the window has an account tab to clean up.
        db->exec(QStringLiteral(
            "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
            "VALUES (CURRENT_DATE, '0101', '0', 'ABERTURA', 1, 'C', 'NÃO', '0001', '12345-6')"));
    }

    // The answer must be queued before the click: click() runs the import at once and returns when
    // it is over, so the file dialog opens inside it.
    void importFile(browser::TFormPrincipal& window, const QString& path) {
        dialogs.answerOpenFile(path);
        control<QPushButton>(window, "BtImportar")->click();
    }

    // The order of the members matters: the database is made on the server and the windows take
    // both, and destruction runs the other way, with the server last.
    PrivateServer server;
    std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir files;
    ModuleWindows windows{server, *db, QStringLiteral("MARIA")};
};

// Stops the server from inside the import, checks the message against the rows really stored, then
// restarts the server and imports the same file again.
TEST_F(ServerLossDuringImport, CommittedLinesStayTheWindowGoesOnAndAReimportCompletesTheFile) {
    const QString path = writeBankFile(QDir(files.path()).filePath(QStringLiteral("extrato.bbt")),
                                       numberedLines(kLines, QDate::currentDate()));
    browser::TFormPrincipal* window = windows.open(1);
    // No message may be there yet, since the checks below take messages[0] for the one of the
    // import.
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // The bar moves at the start of each line: the batches before line 120 are committed when
    // the server goes.
    bool stopped = false;
    // The lambda runs inside setValue(), in the middle of the import, which therefore waits until
    // the server is gone. The exception of stop() is caught here because it must not pass through
    // Qt's signal code.
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, [&](int line) {
        if (line != kStopAtLine || stopped) return;
        // Set before the stop, so that the same value reported again does not stop the server
        // twice.
        stopped = true;
        try {
            server.stop();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    });
    importFile(*window, path);

    // Without this the later checks could pass judgement on an import that never met the stop.
    ASSERT_TRUE(stopped);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString shown = dialogs.messages[0].text;
    // The batch being written goes whole: the message names its first line, before which
    // everything stayed.
    static const QRegularExpression named(QStringLiteral("^Linha (\\d+) de extrato.bbt: "));
    // Without a match captured(1) is empty and toInt() gives 0, which the next check reports as a
    // failure.
    const int failedAt = named.match(shown).captured(1).toInt();
    EXPECT_GE(failedAt, 2) << shown.toStdString();
    EXPECT_LE(failedAt, kStopAtLine) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("A conexão com o servidor de banco de dados foi perdida.")))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(kHint)) << shown.toStdString();
    static const QRegularExpression stayed(QStringLiteral(
        "\n(\\d+) lançamentos das linhas anteriores foram gravados; importar o arquivo de novo grava só o que falta."));
    const QRegularExpressionMatch committed = stayed.match(shown);
    ASSERT_TRUE(committed.hasMatch()) << shown.toStdString();
    EXPECT_GE(committed.captured(1).toInt(), 1);
    EXPECT_EQ(committed.captured(1).toInt(), failedAt - 1);
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);

    // The next action fails as clearly, and closing the window still works.
    control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate().addDays(-1));
    // The new date made the window read its list again over the lost connection, which adds
    // exactly one message.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(
        dialogs.messages[1].text.contains(QStringLiteral("A conexão com o servidor de banco de dados foi perdida.")))
        << dialogs.messages[1].text.toStdString();
    EXPECT_TRUE(dialogs.messages[1].text.endsWith(kHint));
    window->close();
    // No event loop runs here, so the deferred deletion of the closed window has to be carried out
    // by hand before mainWindow() can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(module::mainWindow().isNull());

    server.start();
    // The 1 is the ABERTURA entry of SetUp(). The rows found must be those the message promised,
    // no more and no fewer.
    EXPECT_EQ(server.scalar(*db, kRows), 1 + committed.captured(1).toInt());
    EXPECT_EQ(server.scalar(*db, kDuplicateGroups), 0);
    EXPECT_EQ(server.scalar(*db, kIncompleteRows), 0);

    browser::TFormPrincipal* again = windows.open(2);
    // Still the two messages from before: opening the window on the restarted server adds none.
    ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.messageTexts().join(u'|').toStdString();
    importFile(*again, path);
    // mid(2) skips those two, so the second import must show the closing message and nothing else.
    EXPECT_EQ(dialogs.messageHeadlines().mid(2), QStringList{kDone});
    // 1 + 300 = 301 rows. If 100 lines were stored before the stop, the second import added the
    // other 200; storing the first 100 again would give 401.
    EXPECT_EQ(server.scalar(*db, kRows), 1 + kLines);
    EXPECT_EQ(server.scalar(*db, kDuplicateGroups), 0);
}

}  // namespace
}  // namespace reliability
