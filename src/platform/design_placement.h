// Puts a component where its window's design has it: its name and its place in pixels.
#pragma once

#include <QString>

namespace platform {

template <class W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

}  // namespace platform
