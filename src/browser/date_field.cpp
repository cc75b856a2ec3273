// Overwrite typing over the date's text; Qt's own section editing only for what is not a digit.
#include "browser/date_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace browser {
namespace {

bool isSeparatorKey(const QString& text) {
    return text == QLatin1String("/") || text == QLatin1String("-") || text == QLatin1String(".");
}

}  // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    // Only a finished date reaches the list: Qt's own editing reports on Enter or leaving.
    setKeyboardTracking(false);
    setMinimumDate(QDate(1900, 1, 1));
    // A click into the text ends the typing where it stands.
    lineEdit()->installEventFilter(this);
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && typing()) finishTyping();
    return QDateEdit::eventFilter(watched, event);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0]);
        return;
    }
    if (typing()) {
        if (plain && isSeparatorKey(text)) {
            nextSection();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Escape:
            typed_ = -1;
            showDate();
            return;
        case Qt::Key_Backspace:
            // Back over the last digit; it is typed again.
            while (cursor_ > 0 && !text_[--cursor_].isDigit()) {}
            typed_ = std::max(0, typed_ - 1);
            showTyped();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finishTyping();
            return;
        default:
            finishTyping();
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

bool DateField::event(QEvent* event) {
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const QScopedValueRollback tabbing(tabbing_, key && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab));
    return QDateEdit::event(event);
}

bool DateField::focusNextPrevChild(bool next) {
    if (typing()) finishTyping();
    // From the last part (the first, going back) Qt's editor hands the focus on instead of
    // stepping to the next part, as a separator or Ctrl+arrow still does.
    if (tabbing_) setCurrentSectionIndex(next != isRightToLeft() ? sectionCount() - 1 : 0);
    return QDateEdit::focusNextPrevChild(next);
}

void DateField::focusOutEvent(QFocusEvent* event) {
    if (typing()) finishTyping();
    QDateEdit::focusOutEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event) {
    if (typing()) finishTyping();
    QDateEdit::mousePressEvent(event);
}

void DateField::wheelEvent(QWheelEvent* event) {
    if (typing()) finishTyping();
    QDateEdit::wheelEvent(event);
}

void DateField::typeDigit(QChar digit) {
    if (!typing()) {
        text_ = textFromDateTime(dateTime());
        // From the start of the section under the cursor.
        cursor_ =
            std::clamp(lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition(), 0,
                       int(text_.size()));
        while (cursor_ > 0 && text_[cursor_ - 1].isDigit()) --cursor_;
        while (cursor_ < text_.size() && !text_[cursor_].isDigit()) ++cursor_;
        typed_ = 0;
    }
    if (cursor_ >= text_.size()) return;
    text_[cursor_++] = digit;
    ++typed_;
    const bool sectionEnds = cursor_ >= text_.size() || !text_[cursor_].isDigit();
    while (cursor_ < text_.size() && !text_[cursor_].isDigit()) ++cursor_;
    if (sectionEnds) typed_ = 0;
    if (cursor_ >= text_.size()) {
        finishTyping();
        return;
    }
    showTyped();
}

void DateField::nextSection() {
    // "2/" is day 02: the digits typed so far move to the end of their section.
    if (typed_ > 0) {
        int end = cursor_;
        while (end < text_.size() && text_[end].isDigit()) ++end;
        const int start = cursor_ - typed_;
        const QString digits = text_.mid(start, typed_);
        const int width = end - start;
        text_.replace(start, width, digits.rightJustified(width, u'0'));
        cursor_ = end;
    } else if (cursor_ > 0 && text_[cursor_ - 1].isDigit()) {
        return;  // a separator right after a whole section: already there
    }
    while (cursor_ < text_.size() && !text_[cursor_].isDigit()) ++cursor_;
    typed_ = 0;
    if (cursor_ >= text_.size()) finishTyping();
    else showTyped();
}

void DateField::showTyped() {
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text_);
    lineEdit()->setCursorPosition(cursor_);
}

void DateField::finishTyping() {
    typed_ = -1;
    const QDate typed = QDate::fromString(text_, displayFormat());
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate()) setDate(typed);
    else QApplication::beep();
    showDate();
}

void DateField::showDate() {
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

}  // namespace browser
