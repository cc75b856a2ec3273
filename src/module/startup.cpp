// Start-up and shutdown of one module window.
#include "module/startup.h"

#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "module/host_calls.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QResizeEvent>

namespace module {
namespace {

std::int32_t moduleNumberState = 0;

// Keeps a child window the size of the host's container, as a maximized child fills its parent.
class FillParent : public QObject {
public:
    explicit FillParent(QWidget* child) : QObject(child), child_(child) { child->parentWidget()->installEventFilter(this); }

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

void runStartupSteps(browser::TFormPrincipal& window, const OpenRequest& request) {
    // Step 3.
    callHostSetLibOpen(request.moduleNumber);
    // Steps 4 and 5.
    window.setWindowTitle(request.caption);
    for (QDateEdit* picker : {window.Data1, window.Data2}) {
        const QSignalBlocker quiet(picker);
        picker->setDate(QDate::currentDate());
    }
    // Step 6.
    if (window.AIBZVK.connected()) window.AIBZVK.disconnect();
    window.AIBZVK.setDatabaseName(request.databaseName);
    window.AIBZVK.params().clear();
    window.AIBZVK.params() << QStringLiteral("user_name=") + request.userName
                           << QStringLiteral("password=") + request.password;
    window.AIBZVK.connect();
    // Step 7.
    window.ScaleToScreen();
    // Steps 8 to 11.
    window.FillHistories();
    window.PSaldos->setPanelHeight(window.balancesPanelHeight(false));
    window.FillAccounts();
    // Steps 12 and 13.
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
    // Step 1: a borderless child that fills the host's container, visible once created.
    auto* window = new browser::TFormPrincipal(request.parentWindow);
    window->moduleNumber = request.moduleNumber;
    if (request.parentWindow) {
        new FillParent(window);
        fill(window);
    }
    window->show();
    QObject::connect(window, &browser::TFormPrincipal::closed, [number = request.moduleNumber] {
        callHostResetLibOpen(number);
        callHostEnabledL1(1);
    });
    // Step 2.
    mainWindow() = window;
    moduleNumberState = request.moduleNumber;
    try {
        runStartupSteps(*window, request);
    } catch (const platform::AppError& error) {
        platform::dialogs().showMessage(platform::MessageKind::Information,
                                        QStringLiteral("Módulo iniciando com recursos limitados.\n") + error.message(), window);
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
