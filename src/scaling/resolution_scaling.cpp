// The two passes of ScaleControls over the owner window's components.
#include "scaling/resolution_scaling.h"

#include "platform/app_error.h"
#include "scaling/control_properties.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <cmath>

namespace scaling {
namespace {

// Qt names its own inner children (of combo boxes, scroll areas, spin boxes) "qt_..."; the tab
// bar's scroll buttons are the exception.
bool isQtInternal(const QString& name) {
    return name.startsWith(QLatin1String("qt_")) || name == QLatin1String("ScrollLeftButton") ||
           name == QLatin1String("ScrollRightButton");
}

// The owner's controls that are not exempt, in findChildren order.
QList<QObject*> scalableControls(const QObject& owner, const QStringList& exceptions) {
    QSet<QString> exempt;
    for (const QString& line : exceptions) exempt.insert(line.toUpper());
    QList<QObject*> controls;
    for (QObject* component : owner.findChildren<QObject*>()) {
        const QString name = component->objectName();
        if (name.isEmpty() || isQtInternal(name) || !component->isWidgetType()) continue;
        if (!exempt.contains(name.toUpper())) controls << component;
    }
    return controls;
}

// Nearest integer, an exact half to the even neighbour (the default rounding mode).
int scaled(int value, double factor) { return static_cast<int>(std::nearbyint(value * factor)); }

void scaleIntProperty(QObject& control, const char* name, double factor) {
    if (!hasControlProperty(control, name)) return;
    writeControlProperty(control, name, scaled(readControlProperty(control, name).toInt(), factor));
}

}  // namespace

TCoreRes::TCoreRes(QObject* owner) : QObject(owner) {}

void TCoreRes::setExceptions(const QStringList& lines) {
    const QString newline = QStringLiteral("\n");
    if (lines.join(newline) == exceptions_.join(newline)) return;
    exceptions_ = lines;
    emit ExceptionsChanged();
}

QSize TCoreRes::screenSize() const {
    if (screenSize_) return *screenSize_;
    // Without a screen there is nothing to adapt to: keep the design size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(resBaseWidth_, resBaseHeight_);
}

double TCoreRes::Factor() const {
    if (resBaseWidth_ <= 0 || resBaseHeight_ <= 0)
        throw platform::AppError(QStringLiteral("ResBaseWidth e ResBaseHeight devem ser maiores que zero."));
    const QSize screen = screenSize();
    const double horizontal = static_cast<double>(screen.width()) / resBaseWidth_;
    const double vertical = static_cast<double>(screen.height()) / resBaseHeight_;
    return horizontal > vertical ? vertical : horizontal;
}

QFont TCoreRes::scaledFont(QFont font) const {
    const double factor = Factor();
    if (factor != 1.0) setFontHeight(font, scaled(fontHeight(font), factor) - correctFactor_);
    return font;
}

void TCoreRes::ScaleControls() {
    const QObject* owner = parent();
    if (!owner) return;
    const double factor = Factor();

    const QList<QObject*> controls = scalableControls(*owner, exceptions_);

    if (keepParentFont_ != pfDefault) {
        for (QObject* control : controls)
            if (hasControlProperty(*control, "ParentFont"))
                writeControlProperty(*control, "ParentFont", keepParentFont_ == pfEnable);
    }
    if (factor == 1.0) return;

    for (QObject* control : controls) {
        if (hasControlProperty(*control, "Font"))
            writeControlProperty(*control, "Font", scaledFont(readControlProperty(*control, "Font").value<QFont>()));
        for (const char* name : {"Width", "Height", "Top", "Left"}) scaleIntProperty(*control, name, factor);
    }
}

}  // namespace scaling
