// By-name property access: font heights, ParentFont, geometry, declared properties first.
#include "scaling/control_properties.h"

#include "platform/app_error.h"
#include "test_controls.h"

#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using scaling::fontHeight;
using scaling::readControlProperty;
using scaling::writeControlProperty;

// Heights are negative pixel sizes. At 96 dots to the inch a point is 96/72 of a pixel, so 9
// points give 12 pixels and a height of -12, while 8 points give 10.67, rounded to -11.
TEST(FontHeight, NegativePixelHeightFromPixelsOrPointsAt96Dpi) {
    struct Case {
        const char* name;
        QFont font;
        int height;
    };
    QFont pixels;
    pixels.setPixelSize(11);
    const Case cases[] = {
        {"pixels", pixels, -11},
        {"9pt", QFont(QStringLiteral("Liberation Sans"), 9), -12},
        {"8pt", QFont(QStringLiteral("Liberation Sans"), 8), -11},  // 10.67 px
    };
    for (const Case& c : cases) EXPECT_EQ(fontHeight(c.font), c.height) << c.name;

    QFont font(QStringLiteral("Liberation Sans"), 9);
    // The way back: a height of -14 becomes a pixel size of 14 and reads as -14 again.
    scaling::setFontHeight(font, -14);
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(fontHeight(font), -14);
}

// A child without a font of its own reads as true. Writing false fixes the font it shows at that
// moment, here 20 pixels, and writing true drops it again.
TEST(ParentFont, FalseFixesTheFontTrueInheritsAgain) {
    QWidget parent;
    QFont big;
    big.setPixelSize(20);
    parent.setFont(big);
    QWidget child(&parent);
    EXPECT_TRUE(readControlProperty(child, "ParentFont").toBool());

    writeControlProperty(child, "ParentFont", false);
    EXPECT_FALSE(readControlProperty(child, "ParentFont").toBool());
    big.setPixelSize(30);
    parent.setFont(big);
    EXPECT_EQ(child.font().pixelSize(), 20);  // no longer follows the parent

    // The child takes the parent's present 30 pixels, not the 20 in force when it was detached.
    writeControlProperty(child, "ParentFont", true);
    EXPECT_TRUE(readControlProperty(child, "ParentFont").toBool());
    EXPECT_EQ(child.font().pixelSize(), 30);
}

// Four different values are written one by one, so a write that moved the far edge or mixed up two
// sides would show in the final rectangle.
TEST(Geometry, EachPropertyChangesOnlyItsOwnValue) {
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(10, 20, 30, 40);
    writeControlProperty(child, "Left", 11);
    writeControlProperty(child, "Width", 33);
    writeControlProperty(child, "Top", 22);
    writeControlProperty(child, "Height", 44);
    EXPECT_EQ(child.geometry(), QRect(11, 22, 33, 44));
    EXPECT_EQ(readControlProperty(child, "Left").toInt(), 11);
    EXPECT_EQ(readControlProperty(child, "Height").toInt(), 44);
}

TEST(DeclaredProperty, TakesPrecedenceOverTheWidgetsOwn) {
    scalingtest::PublishedWidthControl control;
    control.setGeometry(0, 0, 30, 30);
    // The control declares a Width property of its own, which receives the 77. The widget's real
    // width stays at 30.
    writeControlProperty(control, "Width", 77);
    EXPECT_EQ(control.Width(), 77);
    EXPECT_EQ(control.width(), 30);
}

// Covers an object that has no such property, a property that cannot be written, and values of the
// wrong kind for a writable one.
TEST(Failures, MissingOrRefusedPropertiesRaiseAppError) {
    QObject plain;
    plain.setObjectName(QStringLiteral("Qry_Geral"));
    EXPECT_FALSE(scaling::hasControlProperty(plain, "Left"));
    EXPECT_THROW(readControlProperty(plain, "Left"), platform::AppError);
    EXPECT_THROW(writeControlProperty(plain, "Left", 1), platform::AppError);

    scalingtest::ReadOnlyWidthControl readOnly;
    EXPECT_THROW(writeControlProperty(readOnly, "Width", 1), platform::AppError);
    QWidget widget;
    EXPECT_THROW(writeControlProperty(widget, "Font", 12), platform::AppError);
    EXPECT_THROW(writeControlProperty(widget, "Left", QStringLiteral("x")), platform::AppError);
}

}  // namespace
