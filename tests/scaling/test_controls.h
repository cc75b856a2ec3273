// Small components for the scaling tests: a control that publishes its own properties, one that
// refuses a write, and a non-visual component with the same property names.
#pragma once

#include <QFont>
#include <QObject>
#include <QWidget>

namespace scalingtest {

// Publishes "Width" itself: the routine must use it instead of the geometry.
class PublishedWidthControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE setWidth)
public:
    using QWidget::QWidget;
    int Width() const { return width_; }
    void setWidth(int value) { width_ = value; }

private:
    int width_ = 50;
};

// "Width" cannot be written.
class ReadOnlyWidthControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width)
public:
    using QWidget::QWidget;
    int Width() const { return 40; }
};

// A non-visual component (like a query) that happens to carry the same property names.
class NonVisualComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Left MEMBER left)
    Q_PROPERTY(int Width MEMBER width)
    Q_PROPERTY(QFont Font MEMBER font)
    Q_PROPERTY(bool ParentFont MEMBER parentFont)
public:
    using QObject::QObject;
    int left = 10;
    int width = 75;
    QFont font = QFont(QStringLiteral("Liberation Sans"), 9);
    bool parentFont = true;
};

}  // namespace scalingtest
