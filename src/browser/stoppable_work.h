// A long task of the main window (an import, an export): the progress bar counts its steps,
// "Parar" in Importar's place or Esc stops it, and the window is painted between its steps while
// no other input reaches any window of the application, so nothing else runs inside it.
#pragma once

#include <QObject>

namespace browser {

class TFormPrincipal;
struct TFormPrincipalPrivate;

class StoppableWork : public QObject {
public:
    StoppableWork(TFormPrincipal& window, TFormPrincipalPrivate& controls);
    ~StoppableWork() override;

    void started(int steps);
    void advanced(int step);
    // Lets the window paint and "Parar" be pressed.
    void breathe();
    bool stopRequested() const { return stop_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool closesThisWindow(QObject* watched) const;

    TFormPrincipal& window_;
    TFormPrincipalPrivate& controls_;
    bool stop_ = false;
};

}  // namespace browser
