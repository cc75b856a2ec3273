// Exception handler registry and executable path.
#include "platform/application.h"

#include "platform/dialogs.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <vector>

namespace platform {
namespace {

struct Installed {
    const QObject* owner;
    ExceptionHandler handler;
};

// Entries stay in the order of installation, so the last one is the newest. Being a local static,
// the list exists from its first use on.
std::vector<Installed>& registry() {
    static std::vector<Installed> handlers;
    return handlers;
}

// Climbs from the origin through its parents and takes the first owner met, so a button's error
// reaches the handler of the window around it. A null origin, or one with no owner above it, gets
// the newest handler. The result points into the list and is good only until the list changes.
const ExceptionHandler* handlerFor(const QObject* origin) {
    auto& handlers = registry();
    for (const QObject* object = origin; object; object = object->parent()) {
        for (const auto& entry : handlers)
            if (entry.owner == object) return &entry.handler;
    }
    return handlers.empty() ? nullptr : &handlers.back().handler;
}

}  // namespace

QString exeName() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

void installExceptionHandler(const QObject* owner, ExceptionHandler handler) {
    // Keeps one entry per owner; installing again also makes that owner the newest.
    removeExceptionHandler(owner);
    registry().push_back({owner, std::move(handler)});
}

void removeExceptionHandler(const QObject* owner) {
    auto& handlers = registry();
    std::erase_if(handlers, [owner](const Installed& entry) { return entry.owner == owner; });
}

void handleException(const AppError& error, const QObject* origin) {
    if (const ExceptionHandler* handler = handlerFor(origin)) {
        // A copy: the handler may remove itself (a window closing while it reports).
        const ExceptionHandler call = *handler;
        call(error);
        return;
    }
    dialogs().showMessage(MessageKind::Error, error.message(), nullptr);
}

namespace detail {
// Wrapped as an AppError, so that handlers deal with a single type.
void handleForeignException(const char* what, const QObject* origin) {
    handleException(AppError(what ? QString::fromUtf8(what) : QStringLiteral("Falha inesperada sem descrição.")),
                    origin);
}
}  // namespace detail

}  // namespace platform
