// The reference host: lists module libraries in menus by category and opens them in its window.
#pragma once

#include "module/plugin_abi.h"

#include <QLoggingCategory>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QTimer>
#include <vector>

class QLabel;
class QStackedWidget;

// The modules' callbacks and the host's calls into them, one line each ("extratos.host.info=true").
Q_DECLARE_LOGGING_CATEGORY(hostCalls)

struct LoadedModule {
    QString path;
    QString description;
    QString category;
    std::int32_t selectIcon = 0;
    std::int32_t categoryIcon = 0;
    CallProcProc callProc = nullptr;
    NewPositionProc newPosition = nullptr;
};

struct Connection {
    QString database;
    QString user;
    QString password;
};

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(std::vector<LoadedModule> modules, Connection connection);
    ~HostWindow() override;

    // Opens the module whose description is `name`; false when none has it.
    bool openModule(const QString& name);
    // Closes the module window shown, through its own close path; false when none is shown or it refused.
    bool closeCurrentModule();
    // Closes every module window; false when one refused to close.
    bool closeAllModules();
    int openWindowCount() const;

    // The host's exports report here.
    void moduleOpened(std::int32_t number);
    void moduleClosed(std::int32_t number);
    void enableMenus(std::int32_t value);

    static HostWindow* instance();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void openModule(std::size_t index);
    bool closeModuleIn(QWidget* container);
    // The shown module lays its window out again (NewPosition).
    void repositionCurrentModule();
    void updateStatus();

    std::vector<LoadedModule> modules_;
    Connection connection_;
    QStackedWidget* pages_;
    QLabel* status_;
    QSet<std::int32_t> open_;
    std::int32_t nextNumber_ = 1;
    // A drag resizes many times; the module is told once the size has settled.
    QTimer repositionSoon_;
};

// Loads every library of `folder` that answers the module exports.
std::vector<LoadedModule> loadModules(const QString& folder);

// Where the host looks when no folder is named: beside itself (the build tree), then the
// installed modules' folder, ../lib/extratos.
std::vector<LoadedModule> loadModulesBeside(const QString& programFolder);
