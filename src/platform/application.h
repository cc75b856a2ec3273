// The application object: executable path, the exception handler slot, and the guarded call
// that every UI handler runs through, so that no exception ever leaves a Qt slot.
#pragma once

#include "platform/app_error.h"

#include <QString>
#include <functional>
#include <utility>

class QObject;

namespace platform {

using ExceptionHandler = std::function<void(const AppError&)>;

// Full path of the running process's executable (the host's, when the module is loaded).
QString exeName();

// A window installs its handler while it lives; the newest installed one is the application's.
// An exception raised on behalf of a window goes to that window's own handler.
void installExceptionHandler(const QObject* owner, ExceptionHandler handler);
void removeExceptionHandler(const QObject* owner);

// Delivers an error to the handler of `origin`'s window (or the newest), else shows it.
void handleException(const AppError& error, const QObject* origin = nullptr);

namespace detail {
// `what` is null when the exception had no text.
void handleForeignException(const char* what, const QObject* origin);
}  // namespace detail

// Runs a handler body; any failure ends in the exception handler and the caller goes on.
template <class F>
void guarded(const QObject* origin, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (const AppError& error) {
        handleException(error, origin);
    } catch (const std::exception& error) {
        detail::handleForeignException(error.what(), origin);
    } catch (...) {
        // Not even a std::exception (a library's own type): no text to show, but it must not leave the slot.
        detail::handleForeignException(nullptr, origin);
    }
}

}  // namespace platform
