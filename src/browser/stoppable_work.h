// A long task of the main window (an import, an export): the progress bar counts its steps,
// "Parar" in Importar's place or Esc stops it, and the window is painted between its steps while
// no other input reaches any window of the application, so nothing else runs inside it.
#pragma once

#include "platform/stop_only_input.h"
#include <QElapsedTimer>

#include <QObject>
#include <memory>

namespace browser {

class TFormPrincipal;
struct TFormPrincipalPrivate;

class StoppableWork : public QObject {
public:
    StoppableWork(TFormPrincipal& window, TFormPrincipalPrivate& controls);
    ~StoppableWork() override;
    Q_DISABLE_COPY_MOVE(StoppableWork)

    void started(int steps);
    void advanced(int step);
    // Lets the window paint and "Parar" be pressed.
    void breathe();
    bool stopRequested() const { return input_.stopRequested(); }

private:
    bool closesThisWindow(QObject* watched) const;

    TFormPrincipal& window_;
    TFormPrincipalPrivate& controls_;
    platform::StopOnlyInput input_;
    bool outerTask_;  // one that was running already, whose the bar stays
};

// Work that mostly ends at once, such as a search through rows still to be read: once it has run
// for kQuietMs or kQuietSteps steps, it goes on as a StoppableWork, with its progress and Parar,
// and lets the window paint every kBreatheMs.
class StoppableWhenLong {
public:
    static constexpr qint64 kQuietMs = 50;
    static constexpr int kQuietSteps = 10;
    static constexpr qint64 kBreatheMs = 100;
    static constexpr qint64 kFrameMs = 16;

    // Before the bar shows: Still runs the steps in one go; Painting lets the window paint at the
    // first step and then every kFrameMs, input waiting, and shows the bar after kQuietMs only:
    // for work that follows a statement which already held the window (a sort).
    enum class Quiet { Still, Painting };

    // `steps`: what the progress bar counts to; 0 when unknown (a busy bar).
    StoppableWhenLong(TFormPrincipal& window, TFormPrincipalPrivate& controls, int steps, Quiet quiet = Quiet::Still);
    ~StoppableWhenLong();
    StoppableWhenLong(const StoppableWhenLong&) = delete;
    StoppableWhenLong& operator=(const StoppableWhenLong&) = delete;

    // After each step, with the count reached; false once the clerk asked to stop.
    bool advanced(int reached);
    bool stopped() const;

private:
    TFormPrincipal& window_;
    TFormPrincipalPrivate& controls_;
    int steps_;
    Quiet quiet_;
    int taken_ = 0;
    QElapsedTimer since_;
    QElapsedTimer sinceBreath_;
    std::unique_ptr<StoppableWork> work_;
};

}  // namespace browser
