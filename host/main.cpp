// extratos-host: stands for the business application that loads the module libraries.
#include "host_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("extratos-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Aplicação hospedeira de referência dos módulos."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Banco de dados (servidor:arquivo)."),
                                      QStringLiteral("path"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário do banco."), QStringLiteral("name"));
    const QCommandLineOption modules(QStringLiteral("modules"), QStringLiteral("Pasta dos módulos (padrão: a do programa)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Abre o módulo ao iniciar."), QStringLiteral("name"));
    parser.addOptions({database, user, modules, open});
    parser.process(app);

    Connection connection{parser.value(database), parser.value(user), {}};
    connection.password = takePasswordFromEnvironment();
    if (connection.password.isEmpty() && !connection.database.isEmpty()) {
        bool ok = false;
        connection.password = QInputDialog::getText(nullptr, QStringLiteral("Senha"),
                                                    QStringLiteral("Senha de %1:").arg(connection.user),
                                                    QLineEdit::Password, QString(), &ok);
        if (!ok) return 1;
    }

    const QString folder = parser.isSet(modules) ? parser.value(modules) : QApplication::applicationDirPath();
    HostWindow window(loadModules(folder), connection);
    window.resize(1024, 700);
    window.showMaximized();
    if (parser.isSet(open) && !window.openModule(parser.value(open))) {
        std::fprintf(stderr, "Módulo não encontrado: %s\n", qPrintable(parser.value(open)));
    }
    return app.exec();
}
