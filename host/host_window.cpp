// Menus, containers and the status bar of the reference host.
#include "host_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <dlfcn.h>

// Loads module libraries, lists them in menus by category and runs each opened one in its own
// container page of a stack. Opening goes from a menu action or a description to the library's
// CallProc, with the container, a fresh number and the login; the module answers through the
// exported C functions at the end, which reach the window through theHost. The stack's pages are
// what the host closes and lays out again, while open_ holds the numbers the modules reported and
// feeds only the status text.
Q_LOGGING_CATEGORY(hostCalls, "extratos.host", QtWarningMsg)

namespace {

// The C callbacks carry no context, so the window registers itself here; while this is null they
// log and do nothing else.
HostWindow* theHost = nullptr;
const char* const kModuleIndex = "moduleIndex";

// The host owns the string the export hands over: it is copied by its stored length, not up to a
// terminator, and then freed.
QString takeWide(DescriptionProc proc) {
    char16_t* text = nullptr;
    proc(&text);
    const QString result = QString::fromUtf16(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

}  // namespace

std::vector<LoadedModule> loadModules(const QString& folder) {
    std::vector<LoadedModule> modules;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
        // RTLD_NOW makes a library with an unresolved symbol fail here and be skipped, not break
        // at a later call; RTLD_LOCAL keeps the same-named exports of different modules apart.
        void* handle = dlopen(QFile::encodeName(file.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        auto description = reinterpret_cast<DescriptionProc>(dlsym(handle, "Description"));
        auto category = reinterpret_cast<CategoryProc>(dlsym(handle, "Category"));
        auto selectIcon = reinterpret_cast<SelectIconProc>(dlsym(handle, "SelectIcon"));
        auto categoryIcon = reinterpret_cast<CategoryIconProc>(dlsym(handle, "CategoryIcon"));
        auto callProc = reinterpret_cast<CallProcProc>(dlsym(handle, "CallProc"));
        auto newPosition = reinterpret_cast<NewPositionProc>(dlsym(handle, "NewPosition"));
        // NewPosition is left out of this test because it is optional: it stays null and
        // repositionCurrentModule passes over it.
        if (!description || !category || !selectIcon || !categoryIcon || !callProc) {
            dlclose(handle);
            continue;
        }
        // The handle is not kept, so an accepted library stays loaded until the process ends and
        // its stored function pointers remain callable.
        modules.push_back({file.absoluteFilePath(), takeWide(description), takeWide(category), selectIcon(),
                           categoryIcon(), callProc, newPosition});
    }
    return modules;
}

std::vector<LoadedModule> loadModulesBeside(const QString& programFolder) {
    std::vector<LoadedModule> modules = loadModules(programFolder);
    // The second folder is a fallback, not an addition: one accepted module beside the program is
    // enough for it not to be searched.
    if (modules.empty()) modules = loadModules(QDir(programFolder).filePath(QStringLiteral("../lib/extratos")));
    return modules;
}

HostWindow::HostWindow(std::vector<LoadedModule> modules, Connection connection)
    : modules_(std::move(modules)), connection_(std::move(connection)), pages_(new QStackedWidget(this)),
      status_(new QLabel(this)) {
    theHost = this;
    setWindowTitle(QStringLiteral("Gestão Empresarial"));
    // What every window and message box of the application, the modules' included, is titled.
    QGuiApplication::setApplicationDisplayName(windowTitle());
    setCentralWidget(pages_);
    statusBar()->addWidget(status_, 1);
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const LoadedModule& module = modules_[i];
        QMenu* menu = nullptr;
        // Modules with equal category text share a menu: categories X, Y, X give two menus, the
        // first with two entries.
        for (QAction* action : menuBar()->actions())
            if (action->text() == module.category) menu = action->menu();
        if (!menu) menu = menuBar()->addMenu(module.category);
        menu->addAction(module.description, this, [this, i] { openModule(i); });
    }
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("Janela"));
    QAction* closeModule =
        windowMenu->addAction(QStringLiteral("Fechar módulo"), this, [this] { closeCurrentModule(); });
    closeModule->setObjectName(QStringLiteral("FecharModulo"));
    closeModule->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QAction* quit = windowMenu->addAction(QStringLiteral("Sair"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("Sair"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The keys work wherever the focus is in the window, the module's controls included.
    addActions({closeModule, quit});

    // Each start() begins the wait anew: resizes at 0, 100 and 200 ms give one call, at about 350
    // ms.
    repositionSoon_.setSingleShot(true);
    repositionSoon_.setInterval(150);
    connect(&repositionSoon_, &QTimer::timeout, this, &HostWindow::repositionCurrentModule);
    updateStatus();
}

HostWindow::~HostWindow() {
    // Runs while theHost and the members are still there, because a closing module may report back
    // and change open_ and the status label.
    closeAllModules();
    if (theHost == this) theHost = nullptr;
}

HostWindow* HostWindow::instance() { return theHost; }

bool HostWindow::openModule(const QString& name) {
    // The match is exact, and the first of several equal descriptions wins.
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i].description == name) {
            openModule(i);
            return true;
        }
    }
    return false;
}

void HostWindow::openModule(std::size_t index) {
    const LoadedModule& module = modules_[index];
    auto* container = new QWidget(pages_);
    container->setProperty(kModuleIndex, qulonglong(index));
    pages_->addWidget(container);
    pages_->setCurrentWidget(container);
    // These byte arrays live only until this function returns, so the pointers passed to CallProc
    // are good for the duration of that call.
    const QByteArray caption = module.description.toUtf8();
    const QByteArray database = connection_.database.toUtf8();
    const QByteArray user = connection_.user.toUtf8();
    const QByteArray password = connection_.password.toUtf8();
    qCInfo(hostCalls, "CallProc(%d)", nextNumber_);
    // The number identifies the opening, not the module: opening the same module twice gives 1,
    // then 2.
    module.callProc(caption.constData(), container, nextNumber_++, 0, database.constData(), user.constData(),
                    password.constData(), "");
}

bool HostWindow::closeModuleIn(QWidget* container) {
    // Closing the module's window runs the module's own close handler, which reports back.
    for (QWidget* window : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!window->close()) return false;
    // Reached only when no child window refused, or there was none. The page leaves the stack at
    // once, so the count is right immediately, but the widget is deleted later, from the event
    // loop.
    pages_->removeWidget(container);
    container->deleteLater();
    return true;
}

bool HostWindow::closeCurrentModule() {
    QWidget* container = pages_->currentWidget();
    return container && closeModuleIn(container);
}

bool HostWindow::closeAllModules() {
    bool all = true;
    // Counts down because a closed page leaves the stack. The call stands before "&& all" so that
    // a refusal does not spare the rest: if page 1 of 0 to 2 refuses, 2 and 0 still close and the
    // result is false.
    for (int i = pages_->count() - 1; i >= 0; --i) all = closeModuleIn(pages_->widget(i)) && all;
    return all;
}

int HostWindow::openWindowCount() const { return pages_->count(); }

void HostWindow::closeEvent(QCloseEvent* event) {
    // One refusal keeps the host open, though the modules that agreed are already closed.
    if (closeAllModules()) event->accept();
    else event->ignore();
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (pages_->count() > 0) repositionSoon_.start();
}

void HostWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only a return from the minimized state counts here.
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) repositionSoon_.start();
}

void HostWindow::repositionCurrentModule() {
    QWidget* container = pages_->currentWidget();
    // The last page may have been closed while the timer was running.
    if (!container) return;
    const LoadedModule& module = modules_[container->property(kModuleIndex).toULongLong()];
    if (!module.newPosition) return;
    qCInfo(hostCalls, "NewPosition()");
    module.newPosition();
}

void HostWindow::moduleOpened(std::int32_t number) {
    // A set, so a number reported twice counts once, and removing an unknown one changes nothing.
    open_.insert(number);
    updateStatus();
}

void HostWindow::moduleClosed(std::int32_t number) {
    open_.remove(number);
    updateStatus();
}

void HostWindow::enableMenus(std::int32_t value) { menuBar()->setEnabled(value != 0); }

void HostWindow::updateStatus() {
    status_->setText(open_.isEmpty() ? QStringLiteral("Nenhum módulo aberto")
                                     : QStringLiteral("Módulos abertos: %1").arg(open_.size()));
}

// The callbacks a module finds in this executable.
extern "C" __attribute__((visibility("default"))) void SetLibOpen(std::int32_t number) {
    qCInfo(hostCalls, "SetLibOpen(%d)", number);
    if (theHost) theHost->moduleOpened(number);
}

extern "C" __attribute__((visibility("default"))) void ResetLibOpen(std::int32_t number) {
    qCInfo(hostCalls, "ResetLibOpen(%d)", number);
    if (theHost) theHost->moduleClosed(number);
}

extern "C" __attribute__((visibility("default"))) void EnabledL1(std::int32_t value) {
    qCInfo(hostCalls, "EnabledL1(%d)", value);
    if (theHost) theHost->enableMenus(value);
}
