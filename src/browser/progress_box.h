// The top panel's progress bar: a percentage while something runs, an empty box at rest.
#pragma once

#include <QProgressBar>
#include <algorithm>

namespace browser {

inline void startProgress(QProgressBar& bar, int steps) {
    bar.setMaximum(std::max(steps, 1));
    bar.setValue(0);
    bar.setTextVisible(true);
}

inline void restProgress(QProgressBar& bar) {
    bar.setValue(0);
    bar.setTextVisible(false);
}

}  // namespace browser
