// A date picker that takes a date typed as digits, the way Brazilian forms do: "22122026" typed
// from the day gives 22/12/2026.
#pragma once

#include <QDateEdit>

namespace browser {

// Digits overwrite the shown date from the start of the section under the cursor, skipping the
// separators; the date is taken when the last digit is typed, or on Enter, Tab or leaving the
// field. Tab leaves the field, as in the other fields of a form. A date that does not exist (31/02) brings back the one
// shown before, so the field never shows a date that the list does not follow. Arrows, the wheel and the calendar work
// as usual.
class DateField : public QDateEdit {
public:
    explicit DateField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool typing() const { return typed_ >= 0; }
    void typeDigit(QChar digit);
    void nextSection();
    void showTyped();
    // Takes the typed text as the date, or brings back the date shown before typing began.
    void finishTyping();
    void showDate();

    QString text_;          // the shown text being overwritten
    int cursor_ = 0;        // where the next digit goes
    int typed_ = -1;        // digits typed in the current section; -1 while not typing
    bool tabbing_ = false;  // handling Tab or Shift+Tab
};

}  // namespace browser
