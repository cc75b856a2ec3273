// TCoreRes: scales the controls of its owner window from a design screen size to the real one.
#pragma once

#include <QFont>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <optional>

namespace scaling {

class TCoreRes : public QObject {
    Q_OBJECT
    Q_PROPERTY(int CorrectFactor READ CorrectFactor WRITE setCorrectFactor)
    Q_PROPERTY(int ResBaseWidth READ ResBaseWidth WRITE setResBaseWidth)
    Q_PROPERTY(int ResBaseHeight READ ResBaseHeight WRITE setResBaseHeight)
    Q_PROPERTY(QStringList Exceptions READ Exceptions WRITE setExceptions NOTIFY ExceptionsChanged)
    Q_PROPERTY(TKeepParentFont KeepParentFont READ KeepParentFont WRITE setKeepParentFont)
public:
    enum TKeepParentFont { pfDefault, pfEnable, pfDisable };
    Q_ENUM(TKeepParentFont)

    // The owner is the window whose components are scaled.
    explicit TCoreRes(QObject* owner = nullptr);

    int CorrectFactor() const { return correctFactor_; }
    void setCorrectFactor(int value) { correctFactor_ = value; }
    int ResBaseWidth() const { return resBaseWidth_; }
    void setResBaseWidth(int value) { resBaseWidth_ = value; }
    int ResBaseHeight() const { return resBaseHeight_; }
    void setResBaseHeight(int value) { resBaseHeight_ = value; }
    TKeepParentFont KeepParentFont() const { return keepParentFont_; }
    void setKeepParentFont(TKeepParentFont value) { keepParentFont_ = value; }

    // The component's own list; assigning copies the lines, and only when the text differs.
    const QStringList& Exceptions() const { return exceptions_; }
    void setExceptions(const QStringList& lines);

    // Replaces the primary screen's size (tests, or a host that knows better); nullopt restores it.
    void setScreenSize(std::optional<QSize> size) { screenSize_ = size; }

    // The one factor for both directions: the smaller of the screen's ratios to the base size.
    double Factor() const;
    // `font` as ScaleControls scales a control's font: height times Factor, less CorrectFactor.
    QFont scaledFont(QFont font) const;

    // Every call multiplies again. A refused write leaves at once with platform::AppError; the
    // components handled before keep their changes.
    void ScaleControls();

signals:
    void ExceptionsChanged();

private:
    QSize screenSize() const;

    int correctFactor_ = 2;
    int resBaseWidth_ = 800;
    int resBaseHeight_ = 600;
    QStringList exceptions_;
    TKeepParentFont keepParentFont_ = pfDefault;
    std::optional<QSize> screenSize_;
};

}  // namespace scaling
