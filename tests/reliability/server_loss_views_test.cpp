// The database server stops while the list, the balances panel or the report are in use: every
// action that needs the server says so, nothing crashes, and what is already read still prints.
#include "private_server.h"
#include "scripted_dialogs.h"

#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

const QString kLost = QStringLiteral("A conexão com o servidor de banco de dados foi perdida.");
const QString kUnreachable = QStringLiteral("Não foi possível conectar ao servidor de banco de dados.");

// `count` entries of account 0001 - 12345-6 dated today, documents 1 to count.
QString todaysEntries(int count) {
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
               "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
               "VALUES (CURRENT_DATE, '0101', :i, 'TARIFA', 1, IIF(MOD(:i, 2) = 0, 'D', 'C'), 'NÃO', '0001', '12345-6'); "
               "i = i + 1; END END")
        .arg(count);
}

class ServerLossInViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        host.resize(900, 640);
        host.show();
    }
    void TearDown() override { delete window.data(); }

    // The module as the administrator's connection opens it: every user may see the balances.
    void openWindow(int entries) {
        db->exec(todaysEntries(entries));
        db->exec(
            QStringLiteral("INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE) "
                           "VALUES ('0001', '12345-6', 5, 100, CURRENT_DATE - 10)"));
        window = module::openModuleWindow({QStringLiteral("Extratos"), &host, 1, server.connectionString(*db),
                                           QStringLiteral("LFZHWM"), server.password(QStringLiteral("LFZHWM"))});
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text.toStdString();
    }
    // The window has settled once its history list and the line's figures came, in turns of the
    // event loop after start-up: a turn still due would meet the stopped server on its own.
    void waitUntilSettled() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return control<QComboBox>(*window, "CAgrupamento")->count() > 1; }));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !control<QLabel>(*window, "LContagem")->text().isEmpty(); }));
    }
    void pressBalances(int loginAnswer) {
        dialogs.answerModal([loginAnswer](QDialog&) { return loginAnswer; });
        control<QPushButton>(*window, "BtSaldos")->click();
    }
    QStringList labels() const {
        QStringList texts;
        for (const char* name : {"LCredito", "LDebito", "LBloqueado", "LLiberado", "LSaldoTotal"})
            texts << control<QLabel>(*window, name)->text();
        return texts;
    }
    // The message shown since the last call, one at most.
    QString newMessage() {
        if (dialogs.messages.size() > seen + 1) ADD_FAILURE() << dialogs.messages.size() - seen << " messages at once";
        if (dialogs.messages.size() == seen) return QStringLiteral("<none>");
        return dialogs.messages[std::exchange(seen, dialogs.messages.size())].text;
    }

    PrivateServer server;
    std::unique_ptr<testsupport::TempDatabase> db = server.createDatabase();
    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir files;
    QWidget host;
    QPointer<browser::TFormPrincipal> window;
    size_t seen = 0;
};

TEST_F(ServerLossInViews, EveryActionThatNeedsTheServerSaysItIsGone) {
    // More entries than the list reads at once, and no reading ahead: the rest is fetched when
    // needed. The window settles (the line's figures come in its next turns) before the server goes.
    openWindow(2500);
    control<browser::ListReadAhead>(*window, "listReadAhead")->setCap(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !control<QLabel>(*window, "LContagem")->text().isEmpty(); }));
    ASSERT_FALSE(control<fb::Query>(*window, "Qry_Extratos")->allFetched());
    pressBalances(QDialog::Rejected);
    ASSERT_EQ(control<browser::AlignedPanel>(*window, "PSaldos")->panelHeight(), 120);
    const QStringList figures = labels();
    EXPECT_EQ(figures, (QStringList{"1.250,00", "1.250,00", "5,00", "100,00", "105,00"}));
    ASSERT_TRUE(dialogs.messages.empty());

    server.stop();

    // The grid asks for the rows not yet read when it is scrolled to its end. The client may
    // still hold some that the server sent before it went: the failure comes at the first
    // scroll that needs the server, once; later scrolls show nothing more.
    auto scrollToEnd = [this] {
        control<QTableView>(*window, "RxDBGrid1")->scrollToTop();
        QCoreApplication::processEvents();
        control<QTableView>(*window, "RxDBGrid1")->scrollToBottom();
        QCoreApplication::processEvents();
    };
    QString scrolling = QStringLiteral("<none>");
    for (int scroll = 0; scroll < 5 && scrolling == QStringLiteral("<none>"); ++scroll) {
        scrollToEnd();
        scrolling = newMessage();
    }
    EXPECT_TRUE(scrolling.contains(kLost)) << scrolling.toStdString();
    scrollToEnd();
    EXPECT_EQ(newMessage().toStdString(), "<none>");
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(),
              control<fb::Query>(*window, "Qry_Extratos")->rowCount());
    EXPECT_LT(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), 2500);
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Extratos")->allFetched());

    // Printing needs them too, and prints no list cut short: the report is not shown.
    control<QPushButton>(*window, "BtImprimir")->click();
    const QString printing = newMessage();
    EXPECT_TRUE(printing.contains(kLost)) << printing.toStdString();

    // Closing the panel needs nothing; opening it again fails on the balance row's connection.
    control<QPushButton>(*window, "BtSaldos")->click();
    EXPECT_EQ(control<browser::AlignedPanel>(*window, "PSaldos")->panelHeight(), 45);
    pressBalances(QDialog::Rejected);
    EXPECT_TRUE(newMessage().contains(kUnreachable));
    EXPECT_EQ(control<browser::AlignedPanel>(*window, "PSaldos")->panelHeight(), 45);
    EXPECT_EQ(labels(), figures);

    // Refreshing the list.
    control<QDateEdit>(*window, "Data1")->setDate(QDate::currentDate().addDays(-1));
    EXPECT_TRUE(newMessage().contains(kLost));

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(newMessage().toStdString(), "<none>");
}

TEST_F(ServerLossInViews, RowsAlreadyReadPrintToPdfWithoutTheServer) {
    openWindow(3);
    waitUntilSettled();
    ASSERT_TRUE(control<fb::Query>(*window, "Qry_Extratos")->allFetched());
    server.stop();

    const QString path = QDir(files.path()).filePath(QStringLiteral("extrato.pdf"));
    dialogs.answerSaveFile(path);
    dialogs.answerModal([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "ReportPreview");
        if (auto* save = dialog.findChild<QAction*>(QStringLiteral("SalvarPdf"))) save->trigger();
        else ADD_FAILURE() << "the preview has no save action";
        return int(QDialog::Rejected);
    });
    control<QPushButton>(*window, "BtImprimir")->click();

    EXPECT_TRUE(dialogs.messages.empty()) << newMessage().toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("EXTRATO"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("TARIFA")), 3) << text.toStdString();
}

}  // namespace
}  // namespace reliability
