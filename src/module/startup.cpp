// Start-up and shutdown of one module window.
#include "module/startup.h"

#include "browser/main_window.h"
#include "errors/clerk_message.h"
#include "errors/error_log.h"
#include "firebird/client_shutdown.h"
#include "firebird/database.h"
#include "login/login_text.h"
#include "module/host_calls.h"
#include "module/qt_translations.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QResizeEvent>
#include <QSettings>

namespace module {
namespace {

std::int32_t moduleNumberState = 0;

// Keeps a child window the size of the host's container, as a maximized child fills its parent.
class FillParent : public QObject {
public:
    explicit FillParent(QWidget* child) : QObject(child), child_(child) {
        child->parentWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == child_->parentWidget())
            child_->setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
        return false;
    }

private:
    QWidget* child_;
};

void fill(QWidget* window) {
    if (QWidget* parent = window->parentWidget()) window->setGeometry(QRect(QPoint(0, 0), parent->size()));
}

// How long a statement may go unanswered before it is cancelled: 30 s, or what the site's
// settings say (sites with slow reports), read at each opening.
std::chrono::seconds statementTimeoutSetting() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("extratos"),
                             QStringLiteral("extratos"));
    bool valid = false;
    const int seconds = settings.value(QStringLiteral("Database/StatementTimeoutSeconds")).toInt(&valid);
    constexpr int kLongest = 3600;
    return valid && seconds > 0 && seconds <= kLongest ? std::chrono::seconds(seconds)
                                                       : fb::Database::kDefaultStatementTimeout;
}

// The Firebird client goes down with the application object, after the host has closed the
// module's windows and before the process's exit handlers run. Not when the last window goes:
// the client cannot start again in the same process, and a host may open the module again.
void shutDownClientWithTheApplication() {
    static bool registered = false;
    if (registered) return;
    qAddPostRoutine(fb::shutdownClient);
    registered = true;
}

void runStartupSteps(browser::TFormPrincipal& window, const OpenRequest& request) {
    // The host hears of the window before anything can fail, so it can list it as open.
    callHostSetLibOpen(request.moduleNumber);
    // Quiet pickers: a date change would run the list before there is a connection.
    window.setWindowTitle(request.caption);
    window.showPeriod(QDate::currentDate(), QDate::currentDate());
    // A name the server cannot hold stops the whole server: it is never sent.
    login::checkUserName(request.userName);
    window.openDatabase(request.databaseName, request.userName, request.password);
    // Before the lists are filled, so their rows come in the scaled font.
    window.ScaleToScreen();
    // "Todos" is all the first screen needs of the history list: its hundreds of histories come
    // once the window has painted, so the grid shows sooner.
    window.FillHistoriesLater();
    // The panel starts closed; the balances need a login first.
    window.closeBalances();
    window.FillAccounts();
    window.show();
    window.raise();
    window.ApplyFilter(QString());
}

}  // namespace

QPointer<browser::TFormPrincipal>& mainWindow() {
    static QPointer<browser::TFormPrincipal> window;
    return window;
}

std::int32_t currentModuleNumber() { return moduleNumberState; }

browser::TFormPrincipal* openModuleWindow(const OpenRequest& request) {
    // Qt's own dialogs speak the user's language even in a host that did not load them.
    ensureQtTranslations();
    shutDownClientWithTheApplication();
    fb::Database::setDefaultStatementTimeout(statementTimeoutSetting());
    // A borderless child that fills the host's container, visible as soon as it exists.
    auto* window = new browser::TFormPrincipal(request.parentWindow);
    if (request.parentWindow) {
        new FillParent(window);
        fill(window);
    }
    window->show();
    QObject::connect(window, &browser::TFormPrincipal::closed, [number = request.moduleNumber] {
        callHostResetLibOpen(number);
        callHostEnabledL1(1);
    });
    // NewPosition acts on the newest window, and the callbacks report its number.
    mainWindow() = window;
    moduleNumberState = request.moduleNumber;
    try {
        runStartupSteps(*window, request);
    } catch (const platform::AppError& error) {
        const QString message = errors::clerkMessage(error);
        window->limitToFailedStartup();
        errors::WriteErrorLog(message, error.className(), window->windowTitle(), QString());
        platform::dialogs().showMessage(platform::MessageKind::Information,
                                        QStringLiteral("Módulo iniciando com recursos limitados.\n") + message, window);
    }
    return window;
}

void newPosition() {
    browser::TFormPrincipal* window = mainWindow();
    if (!window) return;
    window->hide();
    fill(window);
    window->showMaximized();
}

}  // namespace module
