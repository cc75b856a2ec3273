// A panel docked to the top or bottom of its window: its height is the one property that counts.
#pragma once

#include <QFrame>

namespace browser {

class AlignedPanel : public QFrame {
    Q_OBJECT
    // Published under the name the scaling component and the balances state use.
    Q_PROPERTY(int Height READ panelHeight WRITE setPanelHeight)
public:
    using QFrame::QFrame;

    int panelHeight() const { return minimumHeight(); }
    void setPanelHeight(int height) { setFixedHeight(height); }
};

}  // namespace browser
