// One thread for the whole process watches the armed calls and cancels those past their limit.
// It cancels only while holding the lock that disarming takes, so it never touches an
// attachment whose call has returned.
#include "firebird/watchdog_p.h"

#include "firebird/client_p.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace fb::client {

using Clock = std::chrono::steady_clock;

struct WatchedCall::Arm {
    Firebird::IAttachment* attachment;
    Clock::time_point deadline;
    std::chrono::milliseconds grace;
    WatchOutcome outcome = WatchOutcome::Answered;
};

namespace {

class Watchdog {
public:
    ~Watchdog() { stop(); }

    void arm(WatchedCall::Arm* arm) {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
        arms_.push_back(arm);
        changed_.notify_one();
    }

    WatchOutcome disarm(WatchedCall::Arm* arm) {
        const std::lock_guard lock(mutex_);
        std::erase(arms_, arm);
        return arm->outcome;
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto next = std::min_element(arms_.begin(), arms_.end(), [](const auto* a, const auto* b) {
                return (a->outcome == WatchOutcome::Aborted ? Clock::time_point::max() : a->deadline) <
                       (b->outcome == WatchOutcome::Aborted ? Clock::time_point::max() : b->deadline);
            });
            if (next == arms_.end() || (*next)->outcome == WatchOutcome::Aborted) {
                changed_.wait(lock);
            } else if (Clock::now() < (*next)->deadline) {
                changed_.wait_until(lock, (*next)->deadline);
            } else {
                escalate(**next);
            }
        }
    }

    // Asking the server costs nothing when it answers; a server that does not answer that either
    // gets its connection closed, which ends the call with a network error.
    static void escalate(WatchedCall::Arm& arm) {
        const bool asked = arm.outcome == WatchOutcome::Cancelled;
        try {
            Status status;
            arm.attachment->cancelOperation(&status, asked ? fb_cancel_abort : fb_cancel_raise);
        } catch (const Error&) {
            // Nothing left to cancel: the call is returning.
        }
        arm.outcome = asked ? WatchOutcome::Aborted : WatchOutcome::Cancelled;
        arm.deadline = Clock::now() + arm.grace;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<WatchedCall::Arm*> arms_;
    std::thread thread_;
    bool stopping_ = false;
};

Watchdog& watchdog() {
    static Watchdog instance;
    return instance;
}

}  // namespace

WatchedCall::WatchedCall(Firebird::IAttachment* attachment, std::chrono::milliseconds limit)
    : arm_(attachment ? new Arm{attachment, Clock::now() + limit, graceFor(limit)} : nullptr) {
    // Without an attachment the call fails at once, with nothing to cancel.
    if (arm_) watchdog().arm(arm_);
}

WatchedCall::~WatchedCall() {
    end();
    delete arm_;
}

WatchOutcome WatchedCall::end() { return arm_ ? watchdog().disarm(arm_) : WatchOutcome::Answered; }

std::chrono::milliseconds WatchedCall::graceFor(std::chrono::milliseconds limit) {
    return std::max(limit / 10, std::chrono::milliseconds(500));
}

void stopWatchdog() { watchdog().stop(); }

TimedOut timedOut(const Error& cause, WatchOutcome outcome, WatchedWork work, std::chrono::milliseconds limit) {
    const int seconds = int((limit.count() + 999) / 1000);
    return TimedOut(
        outcome == WatchOutcome::Cancelled ? TimedOut::Ending::Cancelled : TimedOut::Ending::ConnectionClosed,
        work == WatchedWork::Commit, seconds, cause.codes());
}

}  // namespace fb::client
