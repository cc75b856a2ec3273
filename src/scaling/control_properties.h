// By-name access to the properties the scaling routine needs, on any control.
#pragma once

#include <QFont>
#include <QVariant>

class QObject;

namespace scaling {

// A property the object's class declares with Q_PROPERTY under exactly this name is used as is;
// otherwise a widget offers "Left", "Top", "Width", "Height" (geometry relative to its parent),
// "Font" and "ParentFont" (true while it inherits its parent's font).
bool hasControlProperty(const QObject& object, const char* name);

// Throws platform::AppError when the object lacks the property.
QVariant readControlProperty(const QObject& object, const char* name);

// Throws platform::AppError when the object lacks the property or refuses the value.
void writeControlProperty(QObject& object, const char* name, const QVariant& value);

// The platform's font height: negative, the character height in pixels.
int fontHeight(const QFont& font);
void setFontHeight(QFont& font, int height);

}  // namespace scaling
