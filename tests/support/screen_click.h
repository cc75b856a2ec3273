// A click posted as the screen delivers one: to the top-level window, at the widget's place. It
// is handled when the event loop next runs, as a long task lets the window breathe.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace testsupport {

inline void postScreenClick(const QWidget& target) {
    QWidget* top = target.window();
    QWindow* screenWindow = top->windowHandle();
    const QPointF at = target.mapTo(top, target.rect().center());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            screenWindow,
            new QMouseEvent(type, at, screenWindow->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

}  // namespace testsupport
