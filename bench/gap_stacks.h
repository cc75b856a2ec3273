// Where the event loop was during its long gaps: a watchdog thread samples the call stack of the
// window's thread while its 1 ms timer is late, for a diagnostic run of the gaps benchmark.
#pragma once

#include <QString>
#include <QTimer>

namespace bench {

// Made on the watched thread, whose event loop turns its 1 ms timer; samples between start and
// stop, `report` after.
class GapStacks {
public:
    explicit GapStacks(double thresholdMs);
    ~GapStacks();
    GapStacks(const GapStacks&) = delete;
    GapStacks& operator=(const GapStacks&) = delete;

    void start();
    void stop();
    // Each gap over the threshold: its start from start(), its length, and its sampled stacks.
    QString report() const;

private:
    void ticked();

    struct State;
    State* state_;
    QTimer tick_;
};

}  // namespace bench
