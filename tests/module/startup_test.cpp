// Opening and closing the module window as a host does, on real databases.
#include "host_recorder.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "browser/statement_model.h"
#include "errors/error_log.h"
#include "module/startup.h"
#include "platform/win1252.h"
#include "window_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

using testsupport::TempDatabase;

// Opens the module window inside a plain host widget, on databases filled through SQL, and checks
// what the user sees and what the host is told. The tests insert rows, open the window through the
// fixture, turn the event loop where work is put off, and then read the controls by name. Messages
// go to scripted dialogs and callbacks to the shared recorder, so both can be compared afterwards.
// Closed windows go away only when the pending deletions are run.
QString entry(const char* date, const char* historico, const char* ag, const char* conta) {
    return QStringLiteral(
               "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
               "VALUES (%1, '0000', '1', '%2', 10, 'C', 'NÃO', '%3', '%4')")
        .arg(QLatin1String(date), QLatin1String(historico), QLatin1String(ag), QLatin1String(conta));
}

QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

QStringList tabs(const QTabBar* bar) {
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i) texts << bar->tabText(i);
    return texts;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(900, 640);
        host.show();
        // The recorder's list is static, so calls made by an earlier test are cleared before this
        // one starts.
        hostrecorder::calls().clear();
    }
    void TearDown() override {
        // mainWindow() gives the newest window, or null once that has been released. A test that
        // opens two windows must delete the older one itself.
        if (browser::TFormPrincipal* window = module::mainWindow()) delete window;
    }
    // Number 7 is what the host callbacks report back, as in SetLibOpen(7), unless a test passes
    // its own.
    browser::TFormPrincipal* open(const QString& database, const QString& user, const QString& password,
                                  int number = 7) {
        return module::openModuleWindow({QStringLiteral("Extratos de teste"), &host, number, database, user, password});
    }
    // Runs the pending deleteLater calls at once, without waiting for an event loop to reach them.
    static void releaseClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Turns of the event loop until the start-up's histories are in the list.
    static void waitForHistories(const QComboBox& list) {
        for (int turn = 0; turn < 1000 && list.count() == 1; ++turn) QApplication::processEvents();
    }

    testsupport::ScriptedDialogs dialogs;
    QWidget host;
};

TEST_F(Startup, FillsTheListsInTheDatabasesOrderAndShowsTodaysEntriesOfTheFirstAccount) {
    TempDatabase db;
    db.exec(entry("CURRENT_DATE", "B", "0001", "2"));
    db.exec(entry("CURRENT_DATE", "A", "0001", "10"));
    db.exec(entry("CURRENT_DATE - 1", "A", "0001", "10"));

    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString());

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(hostrecorder::calls(), QStringList{QStringLiteral("SetLibOpen(7)")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Extratos de teste"));
    EXPECT_EQ(control<QDateEdit>(*window, "Data1")->date(), QDate::currentDate());
    EXPECT_EQ(control<QDateEdit>(*window, "Data2")->date(), QDate::currentDate());
    // The first screen offers "Todos"; the histories follow once the window has painted.
    auto* histories = control<QComboBox>(*window, "CAgrupamento");
    // No event has been processed since the window was opened, so the histories cannot have been
    // read by a later turn yet.
    EXPECT_EQ(items(histories), QStringList{"Todos"});
    waitForHistories(*histories);
    EXPECT_EQ(items(histories), (QStringList{"Todos", "A", "B"}));
    EXPECT_EQ(histories->currentIndex(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    // Text order of the keys, not the order of the entries.
    EXPECT_EQ(tabs(control<QTabBar>(*window, "TabConta")), (QStringList{"0001 - 10", "0001 - 2"}));
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->currentIndex(), 0);
    EXPECT_EQ(control<browser::AlignedPanel>(*window, "PSaldos")->panelHeight(), 45);
    // Tab 0 is account 10, which has two entries, but both date fields hold today, so yesterday's
    // entry is left out and one row remains.
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), host.rect());
}

TEST_F(Startup, TheHistoriesAreInTheListWhenTheClerkReachesForItBeforeTheyCame) {
    TempDatabase db;
    db.exec(entry("CURRENT_DATE", "B", "0001", "2"));
    db.exec(entry("CURRENT_DATE", "A", "0001", "2"));
    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString());
    auto* histories = control<QComboBox>(*window, "CAgrupamento");
    ASSERT_EQ(items(histories), QStringList{"Todos"});
    // The arrow key picks the first history: it is there before the key is handled.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(histories, &down);
    EXPECT_EQ(items(histories), (QStringList{"Todos", "A", "B"}));
    EXPECT_EQ(histories->currentText(), QStringLiteral("A"));
    // Both entries are from today and in the same account, so a single row shows that the chosen
    // history filters the list.
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), 1);
    // Nothing is read again in the turn that was due.
    QApplication::processEvents();
    EXPECT_EQ(items(histories), (QStringList{"Todos", "A", "B"}));
    EXPECT_EQ(histories->currentText(), QStringLiteral("A"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Startup, AStartUpThatFailsAfterTheConnectionSaysSoOnceAndReadsNothingLater) {
    TempDatabase db;
    // The connection still succeeds, and it is the first reading of the table that fails.
    db.exec(QStringLiteral("DROP TABLE EXTRATOS"));
    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Módulo iniciando com recursos limitados.\n")));
    // Gives the reading of the histories, which normally follows the first paint, the chance to
    // run; a second message would show that it did.
    for (int turn = 0; turn < 10; ++turn) QApplication::processEvents();
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(items(control<QComboBox>(*window, "CAgrupamento")), QStringList{"Todos"});
    // Closing reads nothing either.
    window->close();
    releaseClosedWindows();
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(Startup, AnEmptyTableGivesOnlyTodosNoTabsAndAnEmptyList) {
    TempDatabase db;
    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString());
    EXPECT_TRUE(dialogs.messages.empty());
    // The histories are read after the opening, so a turn is needed before the list can be judged.
    QApplication::processEvents();
    EXPECT_EQ(items(control<QComboBox>(*window, "CAgrupamento")), QStringList{"Todos"});
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->count(), 0);
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), 0);
}

// Gives an empty array when the log cannot be opened, so a log that does not exist yet compares as
// an empty one.
QByteArray logBytes() {
    QFile log(QDir(errors::errorLogDirectory()).filePath(QStringLiteral("ZVKError.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Without a connection the window opens with limited resources: the panel closed, the buttons that
// need the database disabled and saying why, the failure in the log as any other.
TEST_F(Startup, AFailedConnectionLeavesTheWindowOpenWithLimitedResources) {
    // The other tests connect with an empty password; this one needs a server that refuses a wrong
    // one and can count its attachments.
    const TempDatabase db = testsupport::TestServer::createDatabase();
    const struct {
        const char* name;
        QString database;
        const char* lead;
        const char* serverText;
    } failures[] = {
        {"wrong password", db.connectionString(), "Usuário ou senha inválidos.", "password"},
        {"no server", QStringLiteral("127.0.0.1/1:") + db.path(),
         "Não foi possível conectar ao servidor de banco de dados.", "127.0.0.1"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        dialogs.messages.clear();
        // Messages are cleared and the log is remembered for each failure, so the checks below see
        // what this opening added and nothing from the one before.
        const QByteArray logBefore = logBytes();
        browser::TFormPrincipal* window =
            open(failure.database, QStringLiteral("GERENTE10"), QStringLiteral("not-the-password"));

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Information);
        // The message has a heading, then the explanation for the user, then the server's own
        // text. value() gives an empty string for a line that is absent, so a shorter message
        // fails the comparison instead of reading past the end.
        const QStringList lines = dialogs.messages[0].text.split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("Módulo iniciando com recursos limitados."));
        EXPECT_EQ(lines.value(1), QString::fromUtf8(failure.lead));
        EXPECT_TRUE(lines.value(2).contains(QLatin1String(failure.serverText), Qt::CaseInsensitive))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(control<QDateEdit>(*window, "Data1")->date(), QDate::currentDate());
        EXPECT_EQ(control<QComboBox>(*window, "CAgrupamento")->count(), 0);
        EXPECT_EQ(control<QTabBar>(*window, "TabConta")->count(), 0);
        EXPECT_FALSE(testsupport::windowDatabase(*window).connected());
        // Asked of the server itself: the failed opening must not leave an attachment behind.
        EXPECT_EQ(testsupport::TestServer::attachmentCount(db.connectionString()), 0);

        EXPECT_FALSE(window->balancesOpen());
        EXPECT_EQ(control<browser::AlignedPanel>(*window, "PSaldos")->panelHeight(), 45);
        EXPECT_FALSE(control<QLabel>(*window, "LCredito")->isVisible());
        for (const char* name : {"BtImportar", "BtSaldos", "BtImprimir", "Button2", "SpeedButton2"}) {
            const auto* button = control<QAbstractButton>(*window, name);
            EXPECT_FALSE(button->isEnabled()) << name;
            EXPECT_TRUE(button->toolTip().contains(QStringLiteral("não conseguiu conectar ao banco de dados"))) << name;
            // Greyed like any disabled button, whatever colour it has while enabled.
            EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
                      QApplication::palette(button).color(QPalette::Disabled, QPalette::ButtonText))
                << name;
        }

        const QByteArray logAfter = logBytes();
        // The log only grows, so the earlier bytes must still be its beginning. What follows them
        // is the record of this failure.
        ASSERT_TRUE(logAfter.startsWith(logBefore));
        // The log is written in Windows-1252, so its bytes are converted before the accented texts
        // are compared.
        const QString record = platform::fromWin1252(logAfter.mid(logBefore.size()));
        EXPECT_TRUE(record.contains(QStringLiteral("Descrição............: ") + QString::fromUtf8(failure.lead)))
            << record.toStdString();
        EXPECT_TRUE(record.contains(QStringLiteral("Módulo...............: Extratos de teste")))
            << record.toStdString();
        // Each failure starts without the window of the one before.
        delete window;
    }
}

TEST_F(Startup, ClosingDisconnectsThenTellsTheHostAndReleasesTheWindow) {
    TempDatabase db;
    db.exec(entry("CURRENT_DATE", "A", "0001", "1"));
    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString(), 12);
    // Drops the SetLibOpen(12) of the opening, so that just the closing is compared.
    hostrecorder::calls().clear();

    window->close();
    // The suffix connected=0 tells two things: the window still existed when the host was called,
    // and its database had already been disconnected.
    EXPECT_EQ(hostrecorder::calls(), (QStringList{"ResetLibOpen(12) connected=0", "EnabledL1(1)"}));
    releaseClosedWindows();
    // The window is deleted later, not inside close(), so the handle becomes null after the
    // pending deletions have run.
    EXPECT_TRUE(module::mainWindow().isNull());
    // The stored handle is guarded: repositioning a released window does nothing.
    module::newPosition();
}

TEST_F(Startup, NewPositionShowsTheWindowAgainFillingTheHost) {
    TempDatabase db;
    browser::TFormPrincipal* window = open(db.connectionString(), QStringLiteral("SYSDBA"), QString());
    window->hide();
    // The host changes size while the window is hidden, so matching geometry afterwards must come
    // from newPosition().
    host.resize(1000, 700);
    module::newPosition();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), host.rect());
}

TEST_F(Startup, ASecondCallProcOpensASecondWindowAndNewPositionActsOnTheNewest) {
    TempDatabase db;
    browser::TFormPrincipal* first = open(db.connectionString(), QStringLiteral("SYSDBA"), QString(), 1);
    browser::TFormPrincipal* second = open(db.connectionString(), QStringLiteral("SYSDBA"), QString(), 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(module::mainWindow().data(), second);
    EXPECT_EQ(module::currentModuleNumber(), 2);
    // Both are hidden first, so the one that becomes visible is the one newPosition() acted on.
    first->hide();
    second->hide();
    module::newPosition();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // TearDown reaches only the second window through mainWindow(), so the first is deleted here.
    delete first;
}

}  // namespace
