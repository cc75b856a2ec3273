// Typing a date into "De" with the keyboard, through the real window: the field and the list
// always agree on the date.
#include "qstring_printer.h"
#include "statement_window.h"

#include "firebird/query.h"
#include "window_controls.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using testsupport::control;

namespace {

// All dates here lie in December 2026, so a case that types only day and month, such as "0212",
// must end on december(2) with the year kept.
QDate december(int day) { return QDate(2026, 12, day); }

class DateTypingTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        // Each entry has its own day and document number, so the listed documents tell which start
        // date the list was made for: from the 2nd they are 2, 22 and 30, from the 22nd only 22
        // and 30.
        insert({{december(1), "1", "ABERTURA"},
                {december(2), "2", "DEPOSITO"},
                {december(22), "22", "DEPOSITO"},
                {december(30), "30", "TARIFA"}});
        openWindow(december(1), december(31));
        window->resize(1024, 700);
        window->show();
        // Keys are sent to QApplication::focusWidget(), which is null while no window of the
        // application is active, so the tests cannot start before this wait succeeds.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QDateEdit* from() const { return control<QDateEdit>(*window, "Data1"); }

    // Clicks into the day of "De" and types, then leaves the field the way `leave` names.
    void typeIntoFrom(const QString& keys, Qt::Key leave) {
        // Moving the focus to the grid first makes the click below a fresh entry into the field,
        // whatever the previous case left focused.
        control<QTableView>(*window, "RxDBGrid1")->setFocus();
        QLineEdit* text = from()->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        // Four pixels from the left edge falls on the first digits, which are the day in
        // dd/MM/yyyy.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
        ASSERT_TRUE(from()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), keys);
        // Qt::Key_unknown stands for staying in the field, so that the last digit alone has to set
        // the date.
        if (leave != Qt::Key_unknown) QTest::keyClick(QApplication::focusWidget(), leave);
    }
};

TEST_F(DateTypingTest, TypedDigitsSetTheDateOrBringBackTheOneShown) {
    // A refused input expects december(1), the date set before typing, together with the full
    // list; an accepted one expects the new date and the entries from that day on.
    const struct {
        const char* name;
        QString keys;
        Qt::Key leave;
        QDate shown;
        QStringList documents;
    } cases[] = {
        {"eight digits, taken at the last one", "22122026", Qt::Key_unknown, december(22), {"22", "30"}},
        {"with the separators typed too", "22/12/2026", Qt::Key_unknown, december(22), {"22", "30"}},
        {"day and month, the year kept, on Tab", "0212", Qt::Key_Tab, december(2), {"2", "22", "30"}},
        {"one digit and a separator is that day, on Enter", "2/", Qt::Key_Return, december(2), {"2", "22", "30"}},
        {"31 February does not exist", "31022026", Qt::Key_unknown, december(1), {"1", "2", "22", "30"}},
        {"a partial impossible date, on Tab", "3102", Qt::Key_Tab, december(1), {"1", "2", "22", "30"}},
        {"zeros are no date", "00000000", Qt::Key_unknown, december(1), {"1", "2", "22", "30"}},
        {"a year the field does not take", "22120026", Qt::Key_unknown, december(1), {"1", "2", "22", "30"}},
        {"Esc drops what was typed", "22", Qt::Key_Escape, december(1), {"1", "2", "22", "30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the spy is made, otherwise its own dateChanged would be counted
        // from the second case on.
        from()->setDate(december(1));
        QSignalSpy changes(from(), &QDateEdit::dateChanged);
        typeIntoFrom(c.keys, c.leave);
        control<QTableView>(*window, "RxDBGrid1")->setFocus();
        EXPECT_EQ(from()->date(), c.shown);
        // The text is checked besides the date because refused digits could stay visible while
        // date() already gives the old value.
        EXPECT_EQ(from()->findChild<QLineEdit*>()->text(), c.shown.toString(QStringLiteral("dd/MM/yyyy")));
        // The list ran once for a new date, never for the digits on the way.
        EXPECT_EQ(changes.count(), c.shown == december(1) ? 0 : 1);
        EXPECT_EQ(listDocuments(), c.documents);
    }
}

// Tab leaves the field from any part of the date; a separator or Ctrl+arrow steps between its parts.
TEST_F(DateTypingTest, TabLeavesTheFieldWhereSeparatorsAndCtrlArrowsStepBetweenItsParts) {
    // With no keys the helper only clicks, which leaves the field on its day part.
    typeIntoFrom(QString(), Qt::Key_unknown);
    ASSERT_EQ(from()->currentSection(), QDateTimeEdit::DaySection);
    QTest::keyClick(from(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(from()->hasFocus());
    EXPECT_EQ(from()->currentSection(), QDateTimeEdit::MonthSection);
    QTest::keyClick(from(), Qt::Key_Slash);
    EXPECT_TRUE(from()->hasFocus());
    EXPECT_EQ(from()->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(from(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(from(), Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(from()->currentSection(), QDateTimeEdit::DaySection);
    QTest::keyClick(from(), Qt::Key_Tab);
    EXPECT_FALSE(from()->hasFocus());
    EXPECT_EQ(from()->date(), december(1));

    // Shift+Tab leaves the field as Tab does, and it also takes the partly typed date: day 02,
    // month 12, year kept.
    typeIntoFrom(QStringLiteral("0212"), Qt::Key_Backtab);
    EXPECT_FALSE(from()->hasFocus());
    EXPECT_EQ(from()->date(), december(2));
}

// Until the date is whole the list stays on the date it was made for.
TEST_F(DateTypingTest, WhileTypingTheListKeepsItsDate) {
    // These are three of the eight digits: day 22 and the first digit of the month. The text
    // already reads 22/12/2026 while date() still gives the 1st.
    typeIntoFrom(QStringLiteral("221"), Qt::Key_unknown);
    EXPECT_EQ(from()->findChild<QLineEdit*>()->text(), QStringLiteral("22/12/2026"));
    EXPECT_EQ(from()->date(), december(1));
    EXPECT_EQ(listDocuments(), (QStringList{"1", "2", "22", "30"}));
    // The remaining five digits complete 22 12 2026, and only now do the date and the list move.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("22026"));
    EXPECT_EQ(from()->date(), december(22));
    EXPECT_EQ(listDocuments(), (QStringList{"22", "30"}));
}

}  // namespace
