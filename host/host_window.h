// The reference host: lists module libraries in menus by category and opens them in its window.
#pragma once

#include "module/plugin_abi.h"

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <vector>

class QLabel;
class QStackedWidget;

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

    // Opens the module whose description is `name`; false when none has it.
    bool openModule(const QString& name);

    // The host's exports report here.
    void moduleOpened(std::int32_t number);
    void moduleClosed(std::int32_t number);
    void enableMenus(std::int32_t value);

    static HostWindow* instance();

private:
    void openModule(std::size_t index);
    void updateStatus();

    std::vector<LoadedModule> modules_;
    Connection connection_;
    QStackedWidget* pages_;
    QLabel* status_;
    QSet<std::int32_t> open_;
    std::int32_t nextNumber_ = 1;
};

// Loads every library of `folder` that answers the module exports.
std::vector<LoadedModule> loadModules(const QString& folder);
