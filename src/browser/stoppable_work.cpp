// The window's bar and Parar for a long task; input stays away from it meanwhile.
#include "browser/stoppable_work.h"

#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/progress_box.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <utility>

namespace browser {

StoppableWork::StoppableWork(TFormPrincipal& window, TFormPrincipalPrivate& controls)
    : window_(window), controls_(controls),
      input_(controls.BtParar, [this](QObject* watched) { return closesThisWindow(watched); }),
      outerTask_(std::exchange(controls.longTaskRunning, true)) {
    controls_.BtImportar->hide();
    controls_.BtParar->show();
    connect(controls_.BtParar, &QPushButton::clicked, this, [this] { input_.requestStop(); });
}

StoppableWork::~StoppableWork() {
    controls_.longTaskRunning = outerTask_;
    restProgress(*controls_.P1);
    controls_.BtParar->hide();
    controls_.BtImportar->show();
}

void StoppableWork::started(int steps) { startProgress(*controls_.P1, steps); }

void StoppableWork::advanced(int step) { controls_.P1->setValue(step); }

void StoppableWork::breathe() { QApplication::processEvents(); }

bool StoppableWork::closesThisWindow(QObject* watched) const {
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
        return widget == &window_ || widget->isAncestorOf(&window_);
    return watched == window_.window()->windowHandle();
}

StoppableWhenLong::StoppableWhenLong(TFormPrincipal& window, TFormPrincipalPrivate& controls, int steps, Quiet quiet)
    : window_(window), controls_(controls), steps_(steps), quiet_(quiet) {
    since_.start();
}

StoppableWhenLong::~StoppableWhenLong() {
    // A busy bar gets its range back before the bar rests.
    if (work_ && steps_ <= 0) controls_.P1->setMaximum(1);
}

bool StoppableWhenLong::advanced(int reached) {
    ++taken_;
    if (!work_) {
        // A window that paints meanwhile needs the bar for the time only.
        if ((quiet_ == Quiet::Painting || taken_ < kQuietSteps) && since_.elapsed() < kQuietMs) {
            if (quiet_ == Quiet::Painting && (!sinceBreath_.isValid() || sinceBreath_.elapsed() >= kFrameMs)) {
                // Timers and paints only: a key or a click waits for the end, as with the bar.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sinceBreath_.start();
            }
            return true;
        }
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
