// What the window benchmarks watch from outside the module: when a widget has finished painting,
// and the longest gap between two turns of the event loop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace bench {

// Counts the paints of a widget and notes when the last one ended, by the clock given.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const QElapsedTimer& clock);
    int paints() const { return paints_; }
    // Milliseconds by the clock at the end of the first paint since the watch began or was reset.
    double firstEndMs() const { return firstEndMs_; }
    void reset() { paints_ = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    const QElapsedTimer& clock_;
    bool inPaint_ = false;
    int paints_ = 0;
    double firstEndMs_ = 0;
};

// A 1 ms timer: the longest time between two of its turns is the longest the event loop was
// away (a handler, a statement, a paint).
class GapWatch : public QObject {
public:
    GapWatch();
    void start();
    // The longest gap since start(), the wait until now included.
    double stop();

private:
    QTimer tick_;
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
};

}  // namespace bench
