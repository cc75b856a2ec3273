// The watchdog over blocking calls on an attachment: a call the server has not answered within
// the connection's limit is cancelled from another thread, first by asking the server
// (fb_cancel_raise), then, if the server does not answer that either, by closing the client side
// of the connection (fb_cancel_abort), which ends the call at once.
#pragma once

#include "firebird/database.h"
#include "firebird/error.h"

#include <chrono>
#include <type_traits>
#include <utility>

namespace Firebird {
class IAttachment;
}

namespace fb::client {

enum class WatchOutcome {
    Answered,   // the call returned on its own
    Cancelled,  // the server ended it when asked to
    Aborted,    // the server did not answer: the connection's client side was closed
};

// What a timed-out call may have left behind, for the message.
enum class WatchedWork {
    Statement,  // nothing it changed stays: its transaction ends without commit
    Commit,     // the server may have received the commit before it stopped answering
};

// Armed from construction until end() or destruction.
class WatchedCall {
public:
    WatchedCall(Firebird::IAttachment* attachment, std::chrono::milliseconds limit);
    ~WatchedCall();
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

    // Disarms it; what the watchdog did to the call. Once it returns, the watchdog no longer
    // touches the attachment.
    WatchOutcome end();

    // After a cancel the server is given this long to end the call before the connection is closed.
    static std::chrono::milliseconds graceFor(std::chrono::milliseconds limit);

    struct Arm;  // the watchdog's record of the call

private:
    Arm* arm_;
};

// Ends the watchdog's thread (at the client's shutdown); nothing may be armed.
void stopWatchdog();

// The error a call ended by the watchdog is reported as; the cause's codes are kept.
TimedOut timedOut(const Error& cause, WatchOutcome outcome, WatchedWork work, std::chrono::milliseconds limit);

// Runs `call`, a blocking call on the database's attachment, under the watchdog; a call that the
// watchdog had to end throws TimedOut, also when it returned without an error after its
// connection was closed under it (a rollback or a detach of a lost connection "succeeds"). A call
// that releases its object on success (commit, rollback, close, detach) does so inside `call`.
template <class Call>
decltype(auto) watched(const Database& database, WatchedWork work, Call&& call) {
    const std::chrono::milliseconds limit = database.statementTimeout();
    WatchedCall watch(database.attachment(), limit);
    const auto endedInTime = [&] {
        if (const WatchOutcome outcome = watch.end(); outcome == WatchOutcome::Aborted)
            throw timedOut(Error(QString()), outcome, work, limit);
    };
    try {
        if constexpr (std::is_void_v<decltype(call())>) {
            std::forward<Call>(call)();
            endedInTime();
        } else {
            auto result = std::forward<Call>(call)();
            endedInTime();
            return result;
        }
    } catch (const TimedOut&) {
        throw;
    } catch (const Error& error) {
        if (const WatchOutcome outcome = watch.end(); outcome != WatchOutcome::Answered)
            throw timedOut(error, outcome, work, limit);
        throw;
    }
}

}  // namespace fb::client
