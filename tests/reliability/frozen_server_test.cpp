// The database server freezes (SIGSTOP) with a request of the window outstanding: the call ends
// at the site's limit with a message saying the server did not answer and what stayed stored,
// the window goes on, and an import loses exactly the batch it was writing. A server of the
// test's own, thawed at the end, and a one-second limit from the module's settings.
#include "bank_file.h"
#include "module_windows.h"
#include "private_server.h"
#include "scripted_dialogs.h"

#include "browser/main_window.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

const QString kNoAnswer = QStringLiteral(
    "O servidor de banco de dados não respondeu em 1 s e a conexão com ele foi encerrada: o que o comando alterava não "
    "foi gravado; o que já estava gravado continua. Feche o módulo e abra-o de novo quando o servidor voltar a responder.");
const QString kRows = QStringLiteral("SELECT COUNT(*) FROM EXTRATOS");
const QString kOtherAttachments = QStringLiteral(
    "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");

class FrozenServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.isValid() && files.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("extratos"), QStringLiteral("extratos"))
            .setValue(QStringLiteral("Database/StatementTimeoutSeconds"), 1);
        db->exec(QStringLiteral(
            "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
            "VALUES (CURRENT_DATE, '0101', '0', 'ABERTURA', 1, 'C', 'NÃO', '0001', '12345-6')"));
    }
    void TearDown() override { server.thaw(); }

    // Once the frozen connection's end has reached the thawed server, nothing of it holds a lock.
    bool othersGone() {
        const QDeadlineTimer deadline(60000);
        while (server.scalar(*db, kOtherAttachments) > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        return server.scalar(*db, kOtherAttachments) == 0;
    }

    QTemporaryDir settings;
    QTemporaryDir files;
    PrivateServer server;
    std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    testsupport::ScriptedDialogs dialogs;
    ModuleWindows windows{server, *db, QStringLiteral("MARIA")};
};

TEST_F(FrozenServer, TheListEndsAtTheLimitWithAMessageAndTheWindowClosesNormally) {
    browser::TFormPrincipal* window = windows.open(1);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();

    server.freeze();
    control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate().addDays(-1));

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(kNoAnswer)) << dialogs.messages[0].text.toStdString();
    // The connection was closed on the module's side: closing the window does not wait again.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(module::mainWindow().isNull());

    server.thaw();
    EXPECT_TRUE(othersGone());
    EXPECT_EQ(server.scalar(*db, kRows), 1);
}

TEST_F(FrozenServer, AnImportLosesExactlyTheBatchItWasWritingAndAReimportCompletesTheFile) {
    constexpr int kLines = 300;
    constexpr int kFreezeAtLine = 150;
    const QString path = testsupport::writeBankFile(QDir(files.path()).filePath(QStringLiteral("extrato.bbt")),
                                                    testsupport::numberedLines(kLines, QDate::currentDate()));
    browser::TFormPrincipal* window = windows.open(1);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();
    // The bar moves before each line is read: the server freezes with a batch half read.
    bool frozen = false;
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, [&](int line) {
        if (line != kFreezeAtLine || frozen) return;
        frozen = true;
        server.freeze();
    });
    dialogs.answerOpenFile(path);
    control<QPushButton>(*window, "BtImportar")->click();

    ASSERT_TRUE(frozen);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString shown = dialogs.messages[0].text;
    // The batch being written is lost whole: the message names its first line, before which
    // everything stayed.
    static const QRegularExpression named(QStringLiteral("^Linha (\\d+) de extrato.bbt: "));
    const int failedAt = named.match(shown).captured(1).toInt();
    EXPECT_GE(failedAt, 2) << shown.toStdString();
    EXPECT_LE(failedAt, kFreezeAtLine) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Linha %1 de extrato.bbt: %2").arg(failedAt).arg(kNoAnswer)))
        << shown.toStdString();
    static const QRegularExpression stayed(QStringLiteral(
        "\n(\\d+) lançamentos das linhas anteriores foram gravados; importar o arquivo de novo grava só o que falta."));
    const QRegularExpressionMatch committed = stayed.match(shown);
    ASSERT_TRUE(committed.hasMatch()) << shown.toStdString();
    EXPECT_EQ(committed.captured(1).toInt(), failedAt - 1);

    server.thaw();
    window->close();
    ASSERT_TRUE(othersGone());
    EXPECT_EQ(server.scalar(*db, kRows), 1 + committed.captured(1).toInt());

    browser::TFormPrincipal* again = windows.open(2);
    dialogs.answerOpenFile(path);
    control<QPushButton>(*again, "BtImportar")->click();
    ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("Importação Concluída.")))
        << dialogs.messages[1].text.toStdString();
    EXPECT_EQ(server.scalar(*db, kRows), 1 + kLines);
}

}  // namespace
}  // namespace reliability
