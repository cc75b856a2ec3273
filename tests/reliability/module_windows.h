// Module windows opened by CallProc's code on a private server's database, as one clerk, in a
// stand-in for the host's container; released at the end.
#pragma once

#include "private_server.h"

#include "browser/main_window.h"
#include "module/startup.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace reliability {

class ModuleWindows {
public:
    ModuleWindows(const PrivateServer& server, const testsupport::TempDatabase& database, QString user)
        : server_(server), database_(database), user_(std::move(user)) {
        host_.resize(900, 640);
        host_.show();
    }
    ~ModuleWindows() {
        for (const QPointer<browser::TFormPrincipal>& window : windows_) delete window.data();
    }
    ModuleWindows(const ModuleWindows&) = delete;
    ModuleWindows& operator=(const ModuleWindows&) = delete;

    browser::TFormPrincipal* open(int moduleNumber) {
        browser::TFormPrincipal* window =
            module::openModuleWindow({QStringLiteral("Extratos"), &host_, moduleNumber,
                                      server_.connectionString(database_), user_, server_.password(user_)});
        windows_ << window;
        return window;
    }

private:
    const PrivateServer& server_;
    const testsupport::TempDatabase& database_;
    const QString user_;
    QWidget host_;
    QList<QPointer<browser::TFormPrincipal>> windows_;
};

}  // namespace reliability
