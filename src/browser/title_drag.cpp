/*
 * Watches the mouse on the titles' viewport and keeps whether a button is down; a section resize
 * that arrives meanwhile is signalled as the user's, while one that comes with no button down is
 * dropped.
 */
#include "browser/title_drag.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace browser {

TitleDrag::TitleDrag(QHeaderView* titles) : QObject(titles) {
    titles->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (buttonDown_) emit columnResizedByUser(column, width);
    });
}

bool TitleDrag::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        buttonDown_ = true;
        break;
    case QEvent::MouseButtonRelease:
        buttonDown_ = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        break;
    default:
        break;
    }
    // Returning false lets the header still handle the event.
    return false;
}

}  // namespace browser
