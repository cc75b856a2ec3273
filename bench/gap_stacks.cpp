// The watched thread answers SIGPROF with its backtrace into a fixed buffer; symbols come from
// addr2line once the run is over.
#include "gap_stacks.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <execinfo.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace bench {
namespace {

constexpr int kFrames = 48;
void* gFrames[kFrames];
std::atomic<int> gDepth{0};
std::atomic<bool> gCaptured{false};

// The signal is aimed at the watched thread, so backtrace walks that thread's stack, innermost
// frame first, cut at kFrames. gCaptured is set last: once the watchdog sees it, depth and frames
// are in place.
void capture(int) {
    gDepth = backtrace(gFrames, kFrames);
    gCaptured = true;
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct GapStacks::State {
    double thresholdMs;
    pthread_t watched = pthread_self();
    std::atomic<bool> running{false};
    std::atomic<bool> quit{false};
    // Also identifies the gap that follows this tick: samples and gaps both copy it, and report()
    // pairs them by equality.
    std::atomic<std::int64_t> lastTick{0};
    std::int64_t startNs = 0;
    std::thread watchdog;
    struct Sample {
        std::int64_t gapStart;
        std::int64_t at;
        std::vector<void*> frames;
    };
    struct Gap {
        std::int64_t from, to;
    };
    mutable std::mutex mutex;
    std::vector<Sample> samples;
    std::vector<Gap> gaps;
};

GapStacks::GapStacks(double thresholdMs) : state_(new State) {
    state_->thresholdMs = thresholdMs;
    void* warm[4];
    // The first backtrace call may load libgcc and allocate memory, which a signal handler must
    // not do, so it happens here.
    backtrace(warm, 4);
    struct sigaction action {};
    action.sa_handler = capture;
    action.sa_flags = SA_RESTART;
    sigaction(SIGPROF, &action, nullptr);
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(1);
    QObject::connect(&tick_, &QTimer::timeout, [this] { ticked(); });
    state_->watchdog = std::thread([s = state_] {
        std::int64_t sampledGap = -1, lastSample = 0;
        while (!s->quit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            if (!s->running) continue;
            const std::int64_t tick = s->lastTick, now = nowNs();
            if (double(now - tick) / 1e6 < s->thresholdMs) continue;
            // Samples of one gap are at least 10 ms apart. With a 20 ms threshold and checks at
            // 21, 24, 27, 30 and 33 ms, only 21 and 33 are sampled.
            if (sampledGap == tick && now - lastSample < 10'000'000) continue;
            gCaptured = false;
            pthread_kill(s->watched, SIGPROF);
            // Gives the handler 1000 naps of 20 µs. Without an answer nothing is stored and
            // sampledGap stays as it was, so the next pass tries again.
            for (int i = 0; i < 1000 && !gCaptured; ++i) std::this_thread::sleep_for(std::chrono::microseconds(20));
            if (!gCaptured) continue;
            const std::lock_guard lock(s->mutex);
            s->samples.push_back({tick, now, std::vector<void*>(gFrames, gFrames + gDepth)});
            sampledGap = tick;
            lastSample = now;
        }
    });
}

GapStacks::~GapStacks() {
    state_->quit = true;
    // Joined before the handler is removed and the state freed: the thread uses both, and
    // SIGPROF's default action ends the process.
    state_->watchdog.join();
    signal(SIGPROF, SIG_DFL);
    delete state_;
}

void GapStacks::start() {
    const std::lock_guard lock(state_->mutex);
    state_->samples.clear();
    state_->gaps.clear();
    state_->startNs = nowNs();
    // Set before running, or the watchdog could measure from an earlier run's last tick.
    state_->lastTick = state_->startNs;
    state_->running = true;
    tick_.start();
}

// A gap is recorded when the late tick finally arrives. One that ends between two watchdog checks
// is still recorded, just without stacks.
void GapStacks::ticked() {
    const std::int64_t now = nowNs(), last = state_->lastTick;
    if (state_->running && double(now - last) / 1e6 >= state_->thresholdMs) {
        const std::lock_guard lock(state_->mutex);
        state_->gaps.push_back({last, now});
    }
    state_->lastTick = now;
}

void GapStacks::stop() {
    // Closes a gap still open now; it goes first because ticked() records nothing once running is
    // false.
    ticked();
    state_->running = false;
    tick_.stop();
}

QString GapStacks::report() const {
    const std::lock_guard lock(state_->mutex);
    // Symbols per object file, one addr2line each.
    std::map<QString, QMap<quintptr, QString>> byFile;
    // A caller's frame holds its return address, just after the call; minus 1 lands in the call
    // itself. Frame 0x7f0000001240 in an object loaded at 0x7f0000000000 gives key 0x123f.
    for (const State::Sample& sample : state_->samples)
        for (void* frame : sample.frames) {
            Dl_info info{};
            if (dladdr(frame, &info) && info.dli_fname)
                byFile[QString::fromLocal8Bit(info.dli_fname)][quintptr(frame) - quintptr(info.dli_fbase) - 1] = {};
        }
    for (auto& [file, symbols] : byFile) {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), file};
        for (auto it = symbols.begin(); it != symbols.end(); ++it)
            arguments << QStringLiteral("0x%1").arg(it.key(), 0, 16);
        QProcess tool;
        tool.start(QStringLiteral("addr2line"), arguments);
        tool.waitForFinished(-1);
        const QStringList out = QString::fromLocal8Bit(tool.readAllStandardOutput()).split(u'\n');
        // With -f, addr2line prints two lines per address, function then file and line. QMap
        // iterates in key order, as when the arguments were added, so pairs match keys. Without
        // output the symbols stay empty.
        int i = 0;
        for (auto it = symbols.begin(); it != symbols.end(); ++it, i += 2)
            it.value() =
                i + 1 < out.size() ? out[i].left(110) + QStringLiteral("  ") + out[i + 1].section(u'/', -2) : QString();
    }
    QString text;
    for (const State::Gap& gap : state_->gaps) {
        text += QStringLiteral("  gap at %1 ms, %2 ms long\n")
                    .arg(double(gap.from - state_->startNs) / 1e6, 0, 'f', 1)
                    .arg(double(gap.to - gap.from) / 1e6, 0, 'f', 1);
        for (const State::Sample& sample : state_->samples) {
            if (sample.gapStart != gap.from) continue;
            text += QStringLiteral("    sample %1 ms into it:\n").arg(double(sample.at - gap.from) / 1e6, 0, 'f', 1);
            // Frames 0 and 1 are the handler and the signal return stub; the interrupted code
            // starts at 2.
            for (size_t f = 2; f < sample.frames.size(); ++f) {
                Dl_info info{};
                if (!dladdr(sample.frames[f], &info) || !info.dli_fname) continue;
                const QString file = QString::fromLocal8Bit(info.dli_fname);
                const QString symbol = byFile[file].value(quintptr(sample.frames[f]) - quintptr(info.dli_fbase) - 1);
                text += QStringLiteral("      %1  [%2]\n").arg(symbol, file.section(u'/', -1));
            }
        }
    }
    return text;
}

}  // namespace bench
