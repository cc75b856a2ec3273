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
    // Chunks are read while a slice stays within this; a chunk of 1000 rows takes 2 to 4 ms, so a
    // turn of the event loop stays within a frame (16 ms) even when its last chunk is slower than
    // the one before (6 ms let one turn in five of a 200,000-row list pass 16 ms).
    static constexpr qint64 kSliceBudgetNs = 4'000'000;
    // The rows a shown list opens with: the grid's tallest screen (a 4K screen at 100% holds about
    // 120 rows). The read-ahead reads the rest.
    static constexpr int kFirstScreen = 120;

    // Follows `list`: starts when it opens, stops when it closes (a new list, a restart).
    explicit ListReadAhead(fb::Query& list, int cap = kDefaultCap, QObject* parent = nullptr);

    void setCap(int rows) { cap_ = rows; }
    int cap() const { return cap_; }
    bool running() const { return timer_.isActive(); }
    // Inside a slice: the rows fetched now are the read-ahead's, which nobody waits for.
    bool inSlice() const { return inSlice_; }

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
    bool inSlice_ = false;
};

}  // namespace browser
