// ScaleControls on a small window: the factor, both passes, exemptions, compounding, refusals.
#include "scaling/resolution_scaling.h"

#include "platform/app_error.h"
#include "scaling/control_properties.h"
#include "test_controls.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using scaling::TCoreRes;
using scalingtest::NonVisualComponent;

// Sizes in pixels make the font heights exact whatever the resolution of the screen: 11 pixels is
// a height of -11.
QFont pixelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// A window with a panel, a label on it (left 10, top 5, 75 × 25, font height -11) and a query.
struct Window {
    // The panel gets no font of its own and so inherits the window's 13 pixels, while the label
    // has its own 11. The tests tell by this whether a pass has fixed or released a font.
    Window() {
        owner.setGeometry(0, 0, 800, 600);
        owner.setFont(pixelFont(13));
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setGeometry(20, 40, 300, 100);
        label->setObjectName(QStringLiteral("Label1"));
        label->setGeometry(10, 5, 75, 25);
        label->setFont(pixelFont(11));
        query->setObjectName(QStringLiteral("Qry_Geral"));
        core->setObjectName(QStringLiteral("CoreRes1"));
    }
    int labelFontHeight() const { return scaling::fontHeight(label->font()); }

    // Declared first because the members after it are created as its children, directly or through
    // the panel. The window deletes them when it goes, so the plain pointers need no clean-up.
    QWidget owner;
    QWidget* panel = new QWidget(&owner);
    QLabel* label = new QLabel(QStringLiteral("Conta"), panel);
    NonVisualComponent* query = new NonVisualComponent(&owner);
    TCoreRes* core = new TCoreRes(&owner);
};

// Scaling changes the components on the window but not the window itself, nor a component that is
// not a widget. The query is compared with a freshly made one, so the check follows the defaults
// of its class.
void expectUntouched(const Window& window) {
    EXPECT_EQ(window.owner.geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(window.owner.font().pixelSize(), 13);
    const NonVisualComponent defaults;
    EXPECT_EQ(window.query->left, defaults.left);
    EXPECT_EQ(window.query->width, defaults.width);
    EXPECT_EQ(window.query->font, defaults.font);
    EXPECT_TRUE(window.query->parentFont);
}

struct ScreenCase {
    const char* name;
    QSize screen;
    int correctFactor;
    QRect label;  // left, top, width, height after scaling
    // A negative pixel height, as fontHeight() gives it.
    int labelFontHeight;
    QRect panel;
};

// Found by GoogleTest through the namespace of ScreenCase, so a failing case is reported by its
// name.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class ScreenSizes : public ::testing::TestWithParam<ScreenCase> {};

// Runs a row of the table on a new window. With pfDisable the first pass fixes the fonts of the
// components, which shows even in the row where the factor is 1.0 and no size changes.
TEST_P(ScreenSizes, ScaleLabelPanelAndFontByTheSmallerRatio) {
    const ScreenCase& c = GetParam();
    Window window;
    window.core->setScreenSize(c.screen);
    window.core->setCorrectFactor(c.correctFactor);
    window.core->setKeepParentFont(TCoreRes::pfDisable);

    window.core->ScaleControls();

    EXPECT_EQ(window.label->geometry(), c.label);
    EXPECT_EQ(window.labelFontHeight(), c.labelFontHeight);
    EXPECT_EQ(window.panel->geometry(), c.panel);
    // The first pass ran whatever the factor: the panel no longer follows the window's font.
    EXPECT_TRUE(window.panel->testAttribute(Qt::WA_SetFont));
    expectUntouched(window);
}

// Sizes are the design value times the factor, rounded. For Xga, at 1.28, the label's 10, 5, 75,
// 25 become 12.8, 6.4, 96 and 32, giving 13, 6, 96, 32, and the font goes from -11 to -14.08,
// giving -14. A correct factor of 2 makes that font 2 pixels larger, -16, but has no effect at
// factor 1.0. The names become parts of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, ScreenSizes,
                         ::testing::Values(
                             // Factor 1.0: only the ParentFont pass; the panel keeps the window's 13 px.
                             ScreenCase{"DesignSize", {800, 600}, 2, {10, 5, 75, 25}, -11, {20, 40, 300, 100}},
                             ScreenCase{"Xga", {1024, 768}, 0, {13, 6, 96, 32}, -14, {26, 51, 384, 128}},
                             ScreenCase{"XgaCorrectFactor2", {1024, 768}, 2, {13, 6, 96, 32}, -16, {26, 51, 384, 128}},
                             // 1.6 and 1.7067: the horizontal ratio is the smaller.
                             ScreenCase{"Sxga", {1280, 1024}, 0, {16, 8, 120, 40}, -18, {32, 64, 480, 160}},
                             // 1.6 and 1.2: the vertical ratio is the smaller.
                             ScreenCase{"WideScreen", {1280, 720}, 0, {12, 6, 90, 30}, -13, {24, 48, 360, 120}},
                             ScreenCase{"Vga", {640, 480}, 0, {8, 4, 60, 20}, -9, {16, 32, 240, 80}},
                             // Factor 0.5: 2.5 -> 2, 12.5 -> 12, 37.5 -> 38, -5.5 -> -6.
                             ScreenCase{"HalvesToEven", {400, 300}, 0, {5, 2, 38, 12}, -6, {10, 20, 150, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleControls, DesignSizeLeavesFontsAlone) {
    Window window;
    window.core->setScreenSize(QSize(800, 600));
    window.core->ScaleControls();
    EXPECT_EQ(window.panel->font().pixelSize(), 13);
    EXPECT_FALSE(window.panel->testAttribute(Qt::WA_SetFont));  // pfDefault: left as it was
}

// The label is named in another letter case and still keeps its geometry and its font. Its parent,
// the panel, is scaled all the same, so an exemption holds for the named control and not for what
// surrounds it.
TEST(ScaleControls, ExemptNamesIgnoreLetterCaseInBothPasses) {
    Window window;
    window.core->setScreenSize(QSize(1024, 768));
    window.core->setKeepParentFont(TCoreRes::pfEnable);
    window.core->setExceptions({QStringLiteral("lAbEl1")});

    window.core->ScaleControls();

    EXPECT_EQ(window.label->geometry(), QRect(10, 5, 75, 25));
    EXPECT_TRUE(window.label->testAttribute(Qt::WA_SetFont));  // pfEnable did not reach it
    EXPECT_EQ(window.label->font().pixelSize(), 11);
    EXPECT_EQ(window.panel->geometry(), QRect(26, 51, 384, 128));
}

// The second call starts from the rounded results of the first, not from the design. The left edge
// shows it: 10 goes to 13 and then to 17, whereas 10 times 1.28 twice would be 16.38 and round to
// 16. The correction is set to 0 so that the font follows the factor alone.
TEST(ScaleControls, SecondCallCompounds) {
    Window window;
    window.core->setScreenSize(QSize(1024, 768));
    window.core->setCorrectFactor(0);
    window.core->ScaleControls();
    window.core->ScaleControls();
    // 13 * 1.28 = 16.64, 96 * 1.28 = 122.88, -14 * 1.28 = -17.92.
    EXPECT_EQ(window.label->x(), 17);
    EXPECT_EQ(window.label->width(), 123);
    EXPECT_EQ(window.labelFontHeight(), -18);
}

// No screen size is set here, so the primary screen's is used. Taking half of it as the design
// size gives a factor of exactly 2 on whatever machine runs the test, provided that both sides are
// even, which is checked first.
TEST(ScaleControls, DefaultScreenIsThePrimaryScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_TRUE(screen.width() % 2 == 0 && screen.height() % 2 == 0);
    Window window;
    window.core->setResBaseWidth(screen.width() / 2);
    window.core->setResBaseHeight(screen.height() / 2);
    window.core->ScaleControls();
    EXPECT_EQ(window.label->geometry(), QRect(20, 10, 150, 50));
}

// At factor 2 the control's declared Width is the one scaled, so the widget keeps its real width
// of 30. Height is not declared and goes to the geometry, from 30 to 60.
TEST(ScaleControls, PublishedPropertyOfACustomControlIsUsedAsIs) {
    Window window;
    auto* custom = new scalingtest::PublishedWidthControl(&window.owner);
    custom->setObjectName(QStringLiteral("Custom1"));
    custom->setGeometry(0, 0, 30, 30);
    window.core->setScreenSize(QSize(1600, 1200));
    window.core->ScaleControls();
    EXPECT_EQ(custom->Width(), 100);
    EXPECT_EQ(custom->geometry(), QRect(0, 0, 30, 60));  // only the built-in Height changed the geometry
}

// Three controls in the order of their creation, the middle one refusing its Width. The one before
// is already doubled, the one after is not reached, and nothing done so far is taken back.
TEST(ScaleControls, RefusedWriteStopsAtOnceAndKeepsEarlierChanges) {
    QWidget owner;
    auto* before = new QLabel(&owner);
    before->setObjectName(QStringLiteral("Before"));
    before->setGeometry(10, 10, 50, 20);
    auto* refusing = new scalingtest::ReadOnlyWidthControl(&owner);
    refusing->setObjectName(QStringLiteral("Refusing"));
    refusing->setGeometry(10, 10, 50, 20);
    refusing->setFont(pixelFont(10));
    auto* after = new QLabel(&owner);
    after->setObjectName(QStringLiteral("After"));
    after->setGeometry(10, 10, 50, 20);
    // Declared after the window it belongs to, so it is destroyed first and leaves its parent's
    // list. The other way round, the window would delete an object that lives on the stack.
    TCoreRes core(&owner);
    core.setScreenSize(QSize(1600, 1200));
    core.setCorrectFactor(0);

    try {
        core.ScaleControls();
        ADD_FAILURE() << "the refused write was not reported";
    } catch (const platform::AppError& error) {
        // The message has to name both the property and the control, the only hints to where the
        // scaling stopped.
        EXPECT_TRUE(error.message().contains(QStringLiteral("Width")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("Refusing")));
    }
    EXPECT_EQ(before->geometry(), QRect(20, 20, 100, 40));
    EXPECT_EQ(refusing->font().pixelSize(), 20);  // Font comes before Width
    // No part of the geometry has changed, so Left, Top and Height are not written before the
    // refused Width.
    EXPECT_EQ(refusing->geometry(), QRect(10, 10, 50, 20));
    EXPECT_EQ(after->geometry(), QRect(10, 10, 50, 20));
}

// A tab bar and a date field bring child widgets that Qt creates for itself. The two controls have
// their fonts fixed by the first pass, but their inner parts must be left to inherit.
TEST(ScaleControls, QtInnerChildrenAreNotComponents) {
    QWidget owner;
    auto* tabs = new QTabBar(&owner);
    tabs->setObjectName(QStringLiteral("TabConta"));
    tabs->addTab(QStringLiteral("001 - 1234"));
    auto* date = new QDateEdit(&owner);
    date->setObjectName(QStringLiteral("Data1"));
    TCoreRes core(&owner);
    core.setScreenSize(QSize(1024, 768));
    core.setKeepParentFont(TCoreRes::pfDisable);

    core.ScaleControls();

    EXPECT_TRUE(tabs->testAttribute(Qt::WA_SetFont));
    EXPECT_TRUE(date->testAttribute(Qt::WA_SetFont));
    // Looked up by the names Qt gives them internally. Should a Qt version name them otherwise,
    // the null check in the loop fails instead of the test passing without having looked at
    // anything.
    const QList<QWidget*> inner = {tabs->findChild<QToolButton*>(QStringLiteral("ScrollLeftButton")),
                                   tabs->findChild<QToolButton*>(QStringLiteral("ScrollRightButton")),
                                   date->findChild<QWidget*>(QStringLiteral("qt_spinbox_lineedit"))};
    for (const QWidget* child : inner) {
        ASSERT_NE(child, nullptr);
        EXPECT_FALSE(child->testAttribute(Qt::WA_SetFont)) << child->objectName().toStdString();
    }
}

// A design width of 0 gives no usable ratio. The error must come before any control is changed,
// which the label's geometry confirms.
TEST(ScaleControls, ZeroDesignSizeIsRejected) {
    Window window;
    window.core->setResBaseWidth(0);
    EXPECT_THROW(window.core->ScaleControls(), platform::AppError);
    EXPECT_EQ(window.label->geometry(), QRect(10, 5, 75, 25));
}

TEST(CoreResProperties, PublishedWithTheirValuesAfterConstruction) {
    TCoreRes core;
    EXPECT_EQ(core.property("CorrectFactor").toInt(), 2);
    EXPECT_EQ(core.property("ResBaseWidth").toInt(), 800);
    EXPECT_EQ(core.property("ResBaseHeight").toInt(), 600);
    EXPECT_TRUE(core.property("Exceptions").toStringList().isEmpty());
    EXPECT_EQ(core.property("KeepParentFont").value<TCoreRes::TKeepParentFont>(), TCoreRes::pfDefault);
    // The enumeration can be set by the name of its value, as text, through Qt's property system.
    EXPECT_TRUE(core.setProperty("KeepParentFont", QStringLiteral("pfDisable")));
    EXPECT_EQ(core.KeepParentFont(), TCoreRes::pfDisable);
}

// Counts the change signals while the same list is set in several forms. Equality is judged by the
// joined text, so two entries and one entry with a line break between the same words are the same,
// and the list in place stays as it is with its two entries.
TEST(CoreResProperties, ExceptionsAreCopiedOnlyWhenTheTextDiffers) {
    TCoreRes core;
    int changes = 0;
    QObject::connect(&core, &TCoreRes::ExceptionsChanged, [&] { ++changes; });
    // Keeps the address of the component's list, to show at the end that setting copies into this
    // list and does not replace the object.
    const QStringList* own = &core.Exceptions();

    QStringList source = {QStringLiteral("PaintBox1"), QStringLiteral("FCaption")};
    core.setExceptions(source);
    EXPECT_EQ(changes, 1);
    core.setExceptions({QStringLiteral("PaintBox1"), QStringLiteral("FCaption")});
    core.setExceptions({QStringLiteral("PaintBox1\nFCaption")});  // the same text in one line
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(core.Exceptions().size(), 2);

    // Changing the caller's list afterwards must not reach the component. Only setting it again
    // does, here through the property, and this counts as the second change.
    source << QStringLiteral("LVersao");
    EXPECT_EQ(core.Exceptions(), (QStringList{QStringLiteral("PaintBox1"), QStringLiteral("FCaption")}));
    EXPECT_TRUE(core.setProperty("Exceptions", source));
    EXPECT_EQ(changes, 2);
    source.clear();
    EXPECT_EQ(core.Exceptions().size(), 3);
    EXPECT_EQ(&core.Exceptions(), own);
}

}  // namespace
