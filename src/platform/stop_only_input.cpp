// Input is filtered application-wide for as long as the task runs.
#include "platform/stop_only_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

StopOnlyInput::StopOnlyInput(const QWidget* stopButton, std::function<bool(QObject*)> closesTaskWindow)
    : stopButton_(stopButton), closesTaskWindow_(std::move(closesTaskWindow)) {
    qApp->installEventFilter(this);
}

StopOnlyInput::~StopOnlyInput() { qApp->removeEventFilter(this); }

bool StopOnlyInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop_ = true;
        return true;
    case QEvent::Close:
        // Closing the task's window (or the host holding it) stops the task; it closes when asked
        // again. Other windows (a tooltip going away) close as usual.
        if (!closesTaskWindow_(watched)) return false;
        stop_ = true;
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A click comes to the screen's window first, which hands it to the widget under the
        // pointer: only there is it known whether that is the stop button.
        return watched->isWidgetType() && watched != stopButton_;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

}  // namespace platform
