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
// unloaded under calls still running in it, and the process crashes on its way out. Its handler
// is taken out again where the module's call installed it (KeptSignalHandlers); where some other
// part of the process let it in, its shutdown is refused here. Either way the host's own handling
// closes the module, whose connections end in order before the client does.
int refuseSignalShutdown(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal ? 1 : 0;  // non-zero refuses
}

constexpr int kKeptSignals[] = {SIGINT, SIGTERM};

}  // namespace

namespace client {

Firebird::IMaster* startClient() {
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
    return Firebird::fb_get_master_interface();
}

KeptSignalHandlers::KeptSignalHandlers() {
    for (size_t i = 0; i < std::size(kKeptSignals); ++i) ::sigaction(kKeptSignals[i], nullptr, &kept_[i]);
}

KeptSignalHandlers::~KeptSignalHandlers() {
    for (size_t i = 0; i < std::size(kKeptSignals); ++i) {
        struct sigaction now = {};
        if (::sigaction(kKeptSignals[i], nullptr, &now) != 0) continue;
        // Put back only what the call changed: a handler installed since by the host stays.
        if (now.sa_handler != kept_[i].sa_handler) ::sigaction(kKeptSignals[i], &kept_[i], nullptr);
    }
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
