// The reference host closes module windows through the module's own close path: its menu and
// Ctrl+W, quitting, and SIGTERM or SIGINT to the running program; it tells the module to lay
// its window out again after a resize. The real module library on a real database.
#include "temp_database.h"

#include "host_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using testsupport::TempDatabase;

// Drives the host window with the real module library and checks the order of the calls between
// them. A message handler collects what the host logs under its own category into one static list,
// which the tests clear and compare as text. Most window tests run in this process on the
// fixture's database; the signal and command line tests start the host program and read its output
// instead. The folder search is tested on a temporary install tree.
QStringList& logged() {
    static QStringList lines;
    return lines;
}

// Keeps the host's own log lines for comparison and passes warnings from elsewhere to stderr,
// where they stay readable in the test output. Debug messages of other categories are dropped.
void recordHostCalls(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("extratos.host")) logged() << message;
    else if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

template <class Condition>
bool waitFor(Condition done) {
    // Gives up after 30 seconds, so a call that does not come fails the test instead of hanging
    // it.
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more after the loop, because the last batch of events may have met the condition
    // just as the time ran out.
    return done();
}

QString statusText(const HostWindow& window) {
    // Takes the first label found in the status bar; without one the text is empty and the
    // comparison in the test fails.
    const QLabel* label = window.statusBar()->findChild<QLabel*>();
    return label ? label->text() : QString();
}

class HostClose : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is static and outlives the fixture, so lines of an earlier test would otherwise
        // show up in this one.
        logged().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("extratos.host.info=true"));
        previous_ = qInstallMessageHandler(recordHostCalls);
        modules_ = loadModules(QStringLiteral(EXTRATOS_MODULE_FOLDER));
        ASSERT_EQ(modules_.size(), 1u);
    }
    // The handler is global to the process, so the previous one is put back for the tests that do
    // not use this fixture.
    void TearDown() override { qInstallMessageHandler(previous_); }

    // The caller owns the window and keeps it as a local of the test. It is therefore destroyed
    // before TearDown and before the database and the loaded modules, which are members of the
    // fixture.
    std::unique_ptr<HostWindow> host() {
        auto window =
            std::make_unique<HostWindow>(modules_, Connection{db_.path(), QStringLiteral("SYSDBA"), QString()});
        window->resize(1024, 700);
        window->show();
        return window;
    }

    TempDatabase db_;
    std::vector<LoadedModule> modules_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(HostClose, CtrlWAndTheMenuCloseTheShownModuleThroughItsClosePath) {
    auto window = host();
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    EXPECT_EQ(statusText(*window), QStringLiteral("Módulos abertos: 2"));
    QAction* closeModule = window->findChild<QAction*>(QStringLiteral("FecharModulo"));
    ASSERT_TRUE(closeModule);

    window->activateWindow();
    // A shortcut reaches its action only in an active window, so the key press has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(statusText(*window), QStringLiteral("Módulos abertos: 1"));
    closeModule->trigger();

    // CallProc comes before SetLibOpen because the module calls back while it is being opened.
    // Ctrl+W then closes window 2, the one shown, and the menu action closes window 1.
    // EnabledL1(1) follows each reset.
    EXPECT_EQ(logged(), QStringList({"CallProc(1)", "SetLibOpen(1)", "CallProc(2)", "SetLibOpen(2)", "ResetLibOpen(2)",
                                     "EnabledL1(1)", "ResetLibOpen(1)", "EnabledL1(1)"}));
    EXPECT_EQ(statusText(*window), QStringLiteral("Nenhum módulo aberto"));
    EXPECT_EQ(window->openWindowCount(), 0);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    // Nothing open: the action does nothing.
    EXPECT_FALSE(window->closeCurrentModule());
    // The status counts windows, whatever numbers the host gave them.
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    EXPECT_EQ(statusText(*window), QStringLiteral("Módulos abertos: 1"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Gestão Empresarial"));
}

TEST_F(HostClose, QuittingClosesEveryModuleWindowFirst) {
    auto window = host();
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    // Drops the four lines of the two openings, so the list below holds the closing alone.
    logged().clear();

    EXPECT_TRUE(window->close());

    // The newest window goes first. The lines are compared without turning the event loop, so both
    // modules must have been closed by the time close() returned.
    EXPECT_EQ(logged(), QStringList({"ResetLibOpen(2)", "EnabledL1(1)", "ResetLibOpen(1)", "EnabledL1(1)"}));
    EXPECT_EQ(window->openWindowCount(), 0);
}

TEST_F(HostClose, AResizeOrAReturnFromMinimizedTellsTheShownModuleOnce) {
    auto window = host();
    ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
    logged().clear();

    // Three sizes in a row must end in a single call, not three. The call may come later from the
    // event loop, hence the wait before the comparison.
    for (int width : {900, 910, 920}) window->resize(width, 650);
    ASSERT_TRUE(waitFor([] { return logged().contains(QStringLiteral("NewPosition()")); }));
    EXPECT_EQ(logged(), QStringList({"NewPosition()"}));

    logged().clear();
    window->setWindowState(Qt::WindowMinimized);
    // Minimizing by itself has told the module nothing at this point; the call is expected after
    // the window returns to its normal state.
    EXPECT_TRUE(logged().isEmpty());
    window->setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(waitFor([] { return logged().contains(QStringLiteral("NewPosition()")); }));
    EXPECT_EQ(logged(), QStringList({"NewPosition()"}));
}

// The program, as a service manager or a terminal stops it, again and again: the Firebird
// client's own handler of these signals used to shut the client down in a thread of its own,
// under the module's close path, and a few runs in a hundred crashed on their way out. Also while
// the module shows a modal message in its first CallProc (a database that is not there), whose
// window must outlive it.
TEST_F(HostClose, SigtermAndSigintCloseTheModuleAndEndTheProgramEveryTime) {
    // The folder is that of the real database and exists; only the file is missing.
    const QString missing = QDir(QFileInfo(db_.path()).absolutePath()).filePath(QStringLiteral("nao-existe.fdb"));
    const struct {
        int signal;
        QString database;
    } cases[] = {{SIGTERM, db_.path()}, {SIGINT, db_.path()}, {SIGTERM, missing}};
    // 15 rounds of three cases make 45 runs of the program.
    constexpr int kRounds = 15;
    for (int round = 1; round <= kRounds; ++round) {
        for (const auto& [signal, database] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", signal " << signal << ", " << database.toStdString());
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("extratos.host.info=true"));
            // The command line below names the database and the user but no password; Firebird's
            // client takes it from this variable.
            environment.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("embedded"));
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(EXTRATOS_HOST_PATH),
                          {QStringLiteral("--database"), database, QStringLiteral("--user"), QStringLiteral("SYSDBA"),
                           QStringLiteral("--open"), QStringLiteral("Extratos")});
            QByteArray output;
            const QDeadlineTimer deadline(60000);
            // SetLibOpen(1) in the output shows that the module has reached its first call back to
            // the host, so the signal meets an open module. The loop also ends when the program
            // stops early or 60 seconds pass, and the assertion below then prints what was read.
            while (!output.contains("SetLibOpen(1)") && !deadline.hasExpired() &&
                   program.state() != QProcess::NotRunning) {
                program.waitForReadyRead(1000);
                output += program.readAllStandardError();
            }
            ASSERT_TRUE(output.contains("SetLibOpen(1)")) << output.toStdString();

            ::kill(pid_t(program.processId()), signal);

            ASSERT_TRUE(program.waitForFinished(60000));
            output += program.readAllStandardError();
            // A process ended by the signal's default action counts as CrashExit in Qt, so
            // NormalExit with code 0 shows that the program handled the signal and left by itself.
            ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
            ASSERT_EQ(program.exitCode(), 0) << output.toStdString();
            // The search is case-sensitive, so SetLibOpen(1) is not found inside ResetLibOpen(1).
            // A text that is absent gives -1, which makes the comparisons below fail too.
            const qsizetype reset = output.indexOf("ResetLibOpen(1)");
            EXPECT_GT(reset, output.indexOf("SetLibOpen(1)")) << output.toStdString();
            EXPECT_GT(output.indexOf("EnabledL1(1)"), reset) << output.toStdString();
        }
    }
}

// The database client lives as long as the program: a module closed and opened again reaches
// its database as the first time did.
TEST_F(HostClose, AModuleClosedAndOpenedAgainReachesItsDatabase) {
    db_.exec(
        QStringLiteral("INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (CURRENT_DATE, '0101', '1', 'TARIFA', 1, 'D', 'NÃO', '0001', '12345-6')"));
    auto window = host();
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(window->openModule(QStringLiteral("Extratos")));
        const auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabConta"));
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("0001 - 12345-6"));
        ASSERT_TRUE(window->closeCurrentModule());
        // Runs the pending deleteLater calls now. Otherwise findChild in the next round could meet
        // the tab bar of a closed window still waiting for its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Beside the program in the build folder; under ../lib/extratos once installed.
TEST(HostModules, FoundBesideTheProgramOrInTheInstalledFolder) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("lib/extratos")));
    // The library goes only under lib/extratos while bin stays empty, so a module found from bin
    // must have come through ../lib/extratos.
    ASSERT_TRUE(QFile::copy(QStringLiteral(EXTRATOS_MODULE_FOLDER "/libextratos.so"),
                            root.filePath(QStringLiteral("lib/extratos/libextratos.so"))));

    const std::vector<LoadedModule> installed = loadModulesBeside(root.filePath(QStringLiteral("bin")));
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].description, QStringLiteral("Extratos"));
    EXPECT_EQ(installed[0].category, QStringLiteral("Financeiro"));
    // The other place: here the library lies directly in the folder that is passed.
    EXPECT_EQ(loadModulesBeside(QStringLiteral(EXTRATOS_MODULE_FOLDER)).size(), 1u);
    // A folder with neither.
    ASSERT_TRUE(root.mkpath(QStringLiteral("opt/bin")));
    EXPECT_TRUE(loadModulesBeside(root.filePath(QStringLiteral("opt/bin"))).empty());
}

TEST(HostCommandLine, HelpAndVersionNeedNoDisplayAndSpeakTheUsersLanguage) {
    const struct {
        const char* option;
        QStringList expected;
    } cases[] = {{"--help",
                  {"Uso:", "[opções]", "Opções:", "Mostra esta ajuda.", "Mostra informações sobre a versão.",
                   "--database <servidor:arquivo>", "--user <nome>"}},
                 {"--version", {"extratos-host " EXTRATOS_VERSION}}};
    for (const auto& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the display variables gone there is no screen to connect to, so the options must be
        // answered without one. LANGUAGE goes too, because it could put another language ahead of
        // the locale set below.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_MESSAGES"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(EXTRATOS_HOST_PATH), {QLatin1String(c.option)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.option;
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString& text : c.expected)
            EXPECT_TRUE(output.contains(text)) << c.option << ": " << text.toStdString() << "\n"
                                               << output.toStdString();
        // Qt's own lines translated too.
        for (const char* english : {"Usage", "Options", "Displays"})
            EXPECT_FALSE(output.contains(QLatin1String(english))) << output.toStdString();
    }
}

}  // namespace
