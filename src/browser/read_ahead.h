// Reads the rest of the statement list in idle time, a short slice of the event loop at a time,
// up to a cap: a later search or report then finds the rows in memory.
#pragma once

#include <QObject>
#include <QTimer>

namespace fb {
class Query;
}

namespace browser {

class ListReadAhead : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultCap = 200'000;
    // Chunks are read while a slice stays within this; one chunk of the list takes 2 to 7 ms.
    static constexpr qint64 kSliceBudgetNs = 8'000'000;

    // Follows `list`: starts when it opens, stops when it closes (a new list, a restart).
    explicit ListReadAhead(fb::Query& list, int cap = kDefaultCap, QObject* parent = nullptr);

    void setCap(int rows) { cap_ = rows; }
    int cap() const { return cap_; }
    bool running() const { return timer_.isActive(); }
    // The longest slice so far, for the benchmark.
    qint64 longestSliceNs() const { return longestSliceNs_; }

signals:
    // The list is read to its end or to the cap, or reading it failed (the failure stays with
    // the list and reaches the user at the next read that needs the rows).
    void finished();

private:
    void readSlice();
    bool done() const;
    void finish();

    fb::Query& list_;
    int cap_;
    QTimer timer_;
    qint64 longestSliceNs_ = 0;
};

}  // namespace browser
