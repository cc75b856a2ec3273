// Menus, containers and the status bar of the reference host.
#include "host_window.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <dlfcn.h>

namespace {

HostWindow* theHost = nullptr;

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
        void* handle = dlopen(QFile::encodeName(file.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        auto description = reinterpret_cast<DescriptionProc>(dlsym(handle, "Description"));
        auto category = reinterpret_cast<CategoryProc>(dlsym(handle, "Category"));
        auto selectIcon = reinterpret_cast<SelectIconProc>(dlsym(handle, "SelectIcon"));
        auto categoryIcon = reinterpret_cast<CategoryIconProc>(dlsym(handle, "CategoryIcon"));
        auto callProc = reinterpret_cast<CallProcProc>(dlsym(handle, "CallProc"));
        auto newPosition = reinterpret_cast<NewPositionProc>(dlsym(handle, "NewPosition"));
        if (!description || !category || !selectIcon || !categoryIcon || !callProc) {
            dlclose(handle);
            continue;
        }
        modules.push_back({file.absoluteFilePath(), takeWide(description), takeWide(category), selectIcon(), categoryIcon(),
                           callProc, newPosition});
    }
    return modules;
}

HostWindow::HostWindow(std::vector<LoadedModule> modules, Connection connection)
    : modules_(std::move(modules)), connection_(std::move(connection)), pages_(new QStackedWidget(this)),
      status_(new QLabel(this)) {
    theHost = this;
    setWindowTitle(QStringLiteral("Gestão Empresarial"));
    setCentralWidget(pages_);
    statusBar()->addWidget(status_, 1);
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const LoadedModule& module = modules_[i];
        QMenu* menu = nullptr;
        for (QAction* action : menuBar()->actions())
            if (action->text() == module.category) menu = action->menu();
        if (!menu) menu = menuBar()->addMenu(module.category);
        menu->addAction(module.description, this, [this, i] { openModule(i); });
    }
    updateStatus();
}

HostWindow* HostWindow::instance() { return theHost; }

bool HostWindow::openModule(const QString& name) {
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
    pages_->addWidget(container);
    pages_->setCurrentWidget(container);
    const QByteArray caption = module.description.toUtf8();
    const QByteArray database = connection_.database.toUtf8();
    const QByteArray user = connection_.user.toUtf8();
    const QByteArray password = connection_.password.toUtf8();
    module.callProc(caption.constData(), container, nextNumber_++, 0, database.constData(), user.constData(),
                    password.constData(), "");
}

void HostWindow::moduleOpened(std::int32_t number) {
    open_.insert(number);
    updateStatus();
}

void HostWindow::moduleClosed(std::int32_t number) {
    open_.remove(number);
    updateStatus();
}

void HostWindow::enableMenus(std::int32_t value) { menuBar()->setEnabled(value != 0); }

void HostWindow::updateStatus() {
    QStringList numbers;
    for (std::int32_t number : open_) numbers << QString::number(number);
    numbers.sort();
    status_->setText(open_.isEmpty() ? QStringLiteral("Nenhum módulo aberto")
                                     : QStringLiteral("Módulos abertos: %1").arg(numbers.join(QStringLiteral(", "))));
}

// The callbacks a module finds in this executable.
extern "C" __attribute__((visibility("default"))) void SetLibOpen(std::int32_t number) {
    if (theHost) theHost->moduleOpened(number);
}

extern "C" __attribute__((visibility("default"))) void ResetLibOpen(std::int32_t number) {
    if (theHost) theHost->moduleClosed(number);
}

extern "C" __attribute__((visibility("default"))) void EnabledL1(std::int32_t value) {
    if (theHost) theHost->enableMenus(value);
}
