// A zero-interval timer runs once per turn of the event loop, after the events waiting: input and
// painting keep their turn between two slices.
#include "browser/read_ahead.h"

#include "firebird/query.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>

namespace browser {

ListReadAhead::ListReadAhead(fb::Query& list, int cap, QObject* parent) : QObject(parent), list_(list), cap_(cap) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ListReadAhead::readSlice);
    connect(&list_, &fb::Query::opened, this, [this] {
        if (!done()) timer_.start();
    });
    connect(&list_, &fb::Query::aboutToClose, this, [this] { timer_.stop(); });
}

bool ListReadAhead::done() const { return !list_.isOpen() || list_.allFetched() || list_.rowCount() >= cap_; }

void ListReadAhead::finish() {
    timer_.stop();
    emit finished();
}

void ListReadAhead::readSlice() {
    QElapsedTimer slice;
    slice.start();
    qint64 chunkNs = 0;
    const QScopedValueRollback inSlice(inSlice_, true);
    try {
        // Another chunk only when one more of the last one's length still fits the budget.
        while (!done() && slice.nsecsElapsed() + chunkNs <= kSliceBudgetNs) {
            const qint64 before = slice.nsecsElapsed();
            list_.fetchMore();
            chunkNs = slice.nsecsElapsed() - before;
        }
    } catch (...) {
        // Kept by the list: the search, the report or the grid that needs the rows reports it.
        finish();
        return;
    }
    if (done()) finish();
}

}  // namespace browser
