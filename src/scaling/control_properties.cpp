// Declared properties through Qt's meta-object system; the widget's own ones through a small table.
#include "scaling/control_properties.h"

#include "platform/app_error.h"

#include <QMetaProperty>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace scaling {
namespace {

// The typed reader/writer of one built-in property; a writer returns false when it refuses.
struct WidgetProperty {
    const char* name;
    QVariant (*read)(const QWidget&);
    bool (*write)(QWidget&, const QVariant&);
};

template <void (QRect::*Set)(int)>
bool writeGeometry(QWidget& widget, const QVariant& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) return false;
    QRect geometry = widget.geometry();
    (geometry.*Set)(number);
    widget.setGeometry(geometry);
    return true;
}

bool writeFont(QWidget& widget, const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QFont>()) return false;
    widget.setFont(value.value<QFont>());
    return true;
}

bool writeParentFont(QWidget& widget, const QVariant& value) {
    if (!value.canConvert<bool>()) return false;
    if (value.toBool()) {
        // A font with nothing resolved makes the widget inherit again.
        widget.setFont(QFont());
    } else {
        // Qt only fixes a font whose properties are marked as set.
        QFont fixed = widget.font();
        fixed.setResolveMask(QFont::AllPropertiesResolved);
        widget.setFont(fixed);
    }
    return true;
}

// moveLeft/moveTop keep the size; setWidth/setHeight keep the position.
const WidgetProperty kWidgetProperties[] = {
    {"Left", [](const QWidget& w) { return QVariant(w.geometry().x()); }, &writeGeometry<&QRect::moveLeft>},
    {"Top", [](const QWidget& w) { return QVariant(w.geometry().y()); }, &writeGeometry<&QRect::moveTop>},
    {"Width", [](const QWidget& w) { return QVariant(w.geometry().width()); }, &writeGeometry<&QRect::setWidth>},
    {"Height", [](const QWidget& w) { return QVariant(w.geometry().height()); }, &writeGeometry<&QRect::setHeight>},
    {"Font", [](const QWidget& w) { return QVariant(w.font()); }, &writeFont},
    {"ParentFont", [](const QWidget& w) { return QVariant(!w.testAttribute(Qt::WA_SetFont)); }, &writeParentFont},
};

const WidgetProperty* widgetProperty(const QObject& object, const char* name) {
    if (!object.isWidgetType()) return nullptr;
    for (const WidgetProperty& property : kWidgetProperties)
        if (std::strcmp(property.name, name) == 0) return &property;
    return nullptr;
}

int declaredIndex(const QObject& object, const char* name) { return object.metaObject()->indexOfProperty(name); }

[[noreturn]] void missing(const QObject& object, const char* name) {
    throw platform::AppError(QStringLiteral("O componente \"%1\" não tem a propriedade \"%2\".")
                                 .arg(object.objectName(), QString::fromLatin1(name)));
}

}  // namespace

bool hasControlProperty(const QObject& object, const char* name) {
    return declaredIndex(object, name) >= 0 || widgetProperty(object, name);
}

QVariant readControlProperty(const QObject& object, const char* name) {
    if (const int index = declaredIndex(object, name); index >= 0)
        return object.metaObject()->property(index).read(&object);
    if (const WidgetProperty* property = widgetProperty(object, name))
        return property->read(static_cast<const QWidget&>(object));
    missing(object, name);
}

void writeControlProperty(QObject& object, const char* name, const QVariant& value) {
    bool written = false;
    if (const int index = declaredIndex(object, name); index >= 0) {
        const QMetaProperty property = object.metaObject()->property(index);
        written = property.isWritable() && property.write(&object, value);
    } else if (const WidgetProperty* property = widgetProperty(object, name)) {
        written = property->write(static_cast<QWidget&>(object), value);
    } else {
        missing(object, name);
    }
    if (!written)
        throw platform::AppError(QStringLiteral("Não foi possível alterar a propriedade \"%1\" de \"%2\".")
                                     .arg(QString::fromLatin1(name), object.objectName()));
}

int fontHeight(const QFont& font) {
    if (font.pixelSize() > 0) return -font.pixelSize();
    // Point sizes at the platform's 96 pixels per inch.
    return -qRound(font.pointSizeF() * 96.0 / 72.0);
}

void setFontHeight(QFont& font, int height) {
    // A positive platform height is a cell height; Qt only knows a positive pixel size.
    font.setPixelSize(std::max(1, std::abs(height)));
}

}  // namespace scaling
