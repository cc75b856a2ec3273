// Opening the module window for a host: create, connect, fill the lists, show, list the entries.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

class QWidget;

namespace browser {
class TFormPrincipal;
}

namespace module {

struct OpenRequest {
    QString caption;
    QWidget* parentWindow = nullptr;
    std::int32_t moduleNumber = 0;
    QString databaseName;
    QString userName;
    QString password;
};

// The window of the last CallProc; null once it has been released.
QPointer<browser::TFormPrincipal>& mainWindow();
std::int32_t currentModuleNumber();

// Creates, connects, scales, fills and shows the window; an error stops start-up with the
// limited-resources message and leaves the window open.
browser::TFormPrincipal* openModuleWindow(const OpenRequest& request);

// Hides the window and shows it again maximized (filling the host's container).
void newPosition();

}  // namespace module
