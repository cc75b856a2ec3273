// Tells a column width the clerk set with the mouse on a grid's titles from one set by code (the
// layout, the scaling, Obs stretching with the window).
#pragma once

#include <QObject>

class QHeaderView;

namespace browser {

class TitleDrag : public QObject {
    Q_OBJECT
public:
    explicit TitleDrag(QHeaderView* titles);

signals:
    // A border dragged, or double-clicked to fit the contents.
    void columnResizedByUser(int column, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool buttonDown_ = false;
};

}  // namespace browser
