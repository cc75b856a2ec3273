// extratos-host: stands for the business application that loads the module libraries.
#include "host_window.h"
#include "module/qt_translations.h"
#include "quit_signals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Never a command-line argument: the environment or a prompt. The variable is removed so the
// database client cannot fall back to it for a login typed later, and its bytes are wiped,
// since the process's starting environment stays readable in /proc/<pid>/environ.
QString takePasswordFromEnvironment() {
    char* value = std::getenv("ISC_PASSWORD");
    if (!value) return {};
    const QString password = QString::fromLocal8Bit(value);
    std::memset(value, 0, std::strlen(value));
    qunsetenv("ISC_PASSWORD");
    return password;
}

struct Options {
    QCommandLineOption database{QStringLiteral("database"), QStringLiteral("Banco de dados (servidor:arquivo)."),
                                QStringLiteral("servidor:arquivo")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("Usuário do banco."), QStringLiteral("nome")};
    QCommandLineOption modules{QStringLiteral("modules"),
                               QStringLiteral("Pasta dos módulos (padrão: a do programa, depois ../lib/extratos)."),
                               QStringLiteral("pasta")};
    QCommandLineOption open{QStringLiteral("open"), QStringLiteral("Abre o módulo ao iniciar."),
                            QStringLiteral("nome")};
    // Not Qt's help option: its --help-all lists Qt's own developer options, which Qt's
    // translations leave in English.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                            QStringLiteral("Mostra esta ajuda.")};

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(
            QStringLiteral("Aplicação hospedeira de referência dos módulos. A senha vem de ISC_PASSWORD ou é pedida."));
        parser.addOption(help);
        parser.addVersionOption();
        parser.addOptions({database, user, modules, open});
    }
};

// --help and --version answer without a display: no widget application is made for them.
bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        for (const char* option : {"-h", "--help", "--help-all", "-help", "-?", "-v", "--version"})
            if (std::strcmp(argument, option) == 0) return true;
    }
    return false;
}

void describeApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("extratos-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EXTRATOS_VERSION));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options;
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        describeApplication();
        // Qt's own lines (usage, --help, --version) in the user's language too.
        module::installQtTranslations();
        QCommandLineParser parser;
        options.addTo(parser);
        parser.process(core);  // prints the version, or what is wrong, and exits
        if (parser.isSet(options.help)) parser.showHelp(0);
        return 0;
    }

    QApplication app(argc, argv);
    describeApplication();
    module::installQtTranslations();
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    Connection connection{parser.value(options.database), parser.value(options.user), {}};
    connection.password = takePasswordFromEnvironment();
    if (connection.password.isEmpty() && !connection.database.isEmpty()) {
        bool ok = false;
        connection.password =
            QInputDialog::getText(nullptr, QStringLiteral("Senha"), QStringLiteral("Senha de %1:").arg(connection.user),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok) return 1;
    }

    auto window = std::make_unique<HostWindow>(parser.isSet(options.modules)
                                                   ? loadModules(parser.value(options.modules))
                                                   : loadModulesBeside(QApplication::applicationDirPath()),
                                               connection);
    // A signal may come while a module's modal dialog runs its own event loop, whose window must
    // not go from under it: every event loop is left first, the windows are closed below.
    bool signalled = false;
    onQuitSignals([&signalled] {
        signalled = true;
        // exit, not quit: quit does nothing while the main loop has not started (a dialog of the
        // first CallProc), exit leaves every loop running and makes new ones return at once.
        QCoreApplication::exit(0);
    });
    window->resize(1024, 700);
    window->showMaximized();
    if (parser.isSet(options.open) && !window->openModule(parser.value(options.open))) {
        std::fprintf(stderr, "Módulo não encontrado: %s\n", qPrintable(parser.value(options.open)));
    }
    // A signal during the first CallProc has ended its dialogs already; exec would wait again.
    const int status = signalled ? 0 : app.exec();
    // Every module window still open goes through its own close path, while the application and
    // the libraries are still there.
    window.reset();
    return status;
}
