// While a long task runs inside a window and lets it paint between its steps: no input reaches
// any window of the application but a click on its stop button; Esc, or closing the window the
// task belongs to, asks it to stop instead.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

class StopOnlyInput : public QObject {
public:
    // `closesTaskWindow` tells whether a Close event sent to that object would close the task's
    // window (the window itself or one holding it); other windows close as usual.
    StopOnlyInput(const QWidget* stopButton, std::function<bool(QObject*)> closesTaskWindow);
    ~StopOnlyInput() override;

    bool stopRequested() const { return stop_; }
    void requestStop() { stop_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget* stopButton_;
    std::function<bool(QObject*)> closesTaskWindow_;
    bool stop_ = false;
};

}  // namespace platform
