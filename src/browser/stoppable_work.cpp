// Input is filtered application-wide for as long as the work runs.
#include "browser/stoppable_work.h"

#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/progress_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

namespace browser {

StoppableWork::StoppableWork(TFormPrincipal& window, TFormPrincipalPrivate& controls)
    : window_(window), controls_(controls) {
    controls_.BtImportar->hide();
    controls_.BtParar->show();
    connect(controls_.BtParar, &QPushButton::clicked, this, [this] { stop_ = true; });
    qApp->installEventFilter(this);
}

StoppableWork::~StoppableWork() {
    qApp->removeEventFilter(this);
    restProgress(*controls_.P1);
    controls_.BtParar->hide();
    controls_.BtImportar->show();
}

void StoppableWork::started(int steps) { startProgress(*controls_.P1, steps); }

void StoppableWork::advanced(int step) { controls_.P1->setValue(step); }

void StoppableWork::breathe() { QApplication::processEvents(); }

bool StoppableWork::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop_ = true;
        return true;
    case QEvent::Close:
        // Closing the module or the host stops the work; they close when asked again. Other
        // windows (a tooltip going away) close as usual.
        if (!closesThisWindow(watched)) return false;
        stop_ = true;
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A click comes to the screen's window first, which hands it to the widget under the
        // pointer: only there is it known whether that is Parar.
        return watched->isWidgetType() && watched != controls_.BtParar;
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

bool StoppableWork::closesThisWindow(QObject* watched) const {
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
        return widget == &window_ || widget->isAncestorOf(&window_);
    return watched == window_.window()->windowHandle();
}

StoppableWhenLong::StoppableWhenLong(TFormPrincipal& window, TFormPrincipalPrivate& controls, int steps)
    : window_(window), controls_(controls), steps_(steps) {
    since_.start();
}

StoppableWhenLong::~StoppableWhenLong() {
    // A busy bar gets its range back before the bar rests.
    if (work_ && steps_ <= 0) controls_.P1->setMaximum(1);
}

bool StoppableWhenLong::advanced(int reached) {
    ++taken_;
    if (!work_) {
        if (taken_ < kQuietSteps && since_.elapsed() < kQuietMs) return true;
        work_ = std::make_unique<StoppableWork>(window_, controls_);
        work_->started(steps_);
        if (steps_ <= 0) controls_.P1->setRange(0, 0);
    } else if (sinceBreath_.isValid() && sinceBreath_.elapsed() < kBreatheMs) {
        return true;
    }
    if (steps_ > 0) work_->advanced(reached);
    work_->breathe();
    sinceBreath_.start();
    return !work_->stopRequested();
}

bool StoppableWhenLong::stopped() const { return work_ && work_->stopRequested(); }

}  // namespace browser
