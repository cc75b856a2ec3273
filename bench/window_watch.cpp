// The paint is handed on from inside the filter, so that its end can be timed.
#include "window_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>
#include <algorithm>

namespace bench {

PaintWatch::PaintWatch(QWidget* widget, const QElapsedTimer& clock) : widget_(widget), clock_(clock) {
    widget->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    // The paint sent again below passes through this filter too; inPaint_ lets it reach the widget
    // instead of recursing without end.
    if (watched != widget_ || event->type() != QEvent::Paint || inPaint_) return false;
    {
        const QScopedValueRollback inPaint(inPaint_, true);
        QCoreApplication::sendEvent(widget_, event);
    }
    // Only the first paint since reset() sets the time, as reset() zeroes just the count.
    if (paints_++ == 0) firstEndMs_ = double(clock_.nsecsElapsed()) / 1e6;
    // The widget has already painted, so true stops Qt delivering the event twice.
    return true;
}

GapWatch::GapWatch() {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(1);
    connect(&tick_, &QTimer::timeout, this, [this] {
        // Ticks at 1, 2 and 45 ms leave 43 here.
        longestMs_ = std::max(longestMs_, double(sinceTick_.nsecsElapsed()) / 1e6);
        sinceTick_.start();
    });
}

void GapWatch::start() {
    longestMs_ = 0;
    sinceTick_.start();
    tick_.start();
}

double GapWatch::stop() {
    // A wait still open has had no tick to record it.
    longestMs_ = std::max(longestMs_, double(sinceTick_.nsecsElapsed()) / 1e6);
    tick_.stop();
    return longestMs_;
}

}  // namespace bench
