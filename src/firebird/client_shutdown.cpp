// Starting and ending the Firebird client: its own reaction to SIGINT and SIGTERM is refused, and
// the module shuts it down in order at the end.
#include "firebird/client_shutdown.h"

#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/watchdog_p.h"

#include <csignal>

namespace fb {
namespace {

bool shutDown = false;

// Firebird's client answers SIGINT and SIGTERM by shutting itself down in a thread of its own,
// while the host is still closing the module's windows on its main thread: the engine is
// unloaded under calls still running in it, and the process crashes on its way out. The host's
// own handler closes the module, whose connections end in order before the client does.
int refuseSignalShutdown(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal ? 1 : 0;  // non-zero refuses
}

// Firebird calls a handler the process had before it, but replaces the default action: with its
// own shutdown refused, a program that never handled SIGINT or SIGTERM would no longer end on
// them. Such a default becomes a handler that restores it and raises the signal again (it is
// delivered once Firebird's handler returns).
void endAsByDefault(int signal) {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

void keepDefaultEndings() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = endAsByDefault;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

namespace client {

Firebird::IMaster* startClient() {
    // Before the first call into the client, which installs its handlers.
    keepDefaultEndings();
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
    return Firebird::fb_get_master_interface();
}

}  // namespace client

void shutdownClient() noexcept {
    if (shutDown) return;
    shutDown = true;
    Database::disconnectAll();
    client::stopWatchdog();
    // At most 5 s for the engine's threads; a provider that does not stop by then is left to
    // the process's end.
    fb_shutdown(5000, fb_shutrsn_app_stopped);
}

bool clientShutDown() { return shutDown; }

}  // namespace fb
