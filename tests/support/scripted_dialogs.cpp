// Unanswered dialogs fail the test instead of blocking it.
#include "scripted_dialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

// A dialog over a wait cursor looks as if the program were still busy.
void expectNoWaitCursor(const QString& dialog) {
    // EXPECT_EQ records a failure and goes on, so the dialog is still logged and answered and the
    // rest of the test runs as scripted.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "shown under the wait cursor: " << dialog.toStdString();
}

}  // namespace

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const ShownMessage& message : messages) texts << message.text;
    return texts;
}

QStringList ScriptedDialogs::messageHeadlines() const {
    QStringList lines;
    // Section 0 to 0 is the text before the first line break: "Total\n3 linhas" gives "Total", and
    // a text without a break is kept whole.
    for (const ShownMessage& message : messages) lines << message.text.section(u'\n', 0, 0);
    return lines;
}

void ScriptedDialogs::showMessage(platform::MessageKind kind, const QString& text, QWidget*) {
    expectNoWaitCursor(text);
    messages.push_back({kind, text});
    // The empty entry keeps messageActions in step with messages, so one index reads both lists.
    messageActions << QString();
}

bool ScriptedDialogs::showMessageWithAction(const QString& text, const QString& action, QWidget*) {
    expectNoWaitCursor(text);
    messages.push_back({platform::MessageKind::Information, text});
    messageActions << action;
    // Unlike questions and input boxes, a message without a queued answer is no failure: it counts
    // as closed with OK.
    if (actionAnswers_.empty()) return false;
    const bool answer = actionAnswers_.front();
    actionAnswers_.pop_front();
    return answer;
}

bool ScriptedDialogs::askQuestion(const QString& text, const QString& act, const QString& cancel, QWidget*) {
    expectNoWaitCursor(text);
    // The question is recorded before the queue is looked at, so an unexpected one shows up in the
    // list as well. The three-argument arg() fills all places in one pass, so a "%2" inside the
    // text stays as it is.
    questions << QStringLiteral("%1 [%2|%3]").arg(text, act, cancel);
    if (questionAnswers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = questionAnswers_.front();
    questionAnswers_.pop_front();
    return answer;
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget*,
                                 const QString& placeholder) {
    inputPlaceholders << placeholder;
    expectNoWaitCursor(caption);
    inputCaptions << caption;
    inputPrompts << prompt;
    // Queued answers go first, and the standing answer takes over once they are spent. With "a"
    // queued and "b" standing, the boxes get "a", "b", "b" and so on. Only when neither is there
    // does the box fail the test.
    if (inputs_.empty() && everyInput_) {
        value = *everyInput_;
        return true;
    }
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << caption.toStdString();
        return false;
    }
    const Input input = inputs_.front();
    inputs_.pop_front();
    // A cancelled box leaves the caller's value untouched, so a default put there beforehand
    // survives.
    if (input.confirmed) value = input.value;
    return input.confirmed;
}

QString ScriptedDialogs::openFile(const QString& filter, QWidget*, const QString& folder) {
    expectNoWaitCursor(QStringLiteral("open dialog"));
    fileFilters << filter;
    openFolders << folder;
    // An empty path comes back in two cases: a queued empty path is a scripted cancel, while an
    // empty queue also fails the test.
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return {};
    }
    const QString path = files_.front();
    files_.pop_front();
    return path;
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString& suggestedName, QWidget*) {
    expectNoWaitCursor(caption);
    // The suggested name is kept even if the dialog turns out to be unexpected; the answer queue
    // is separate from that of open dialogs.
    suggestedSaveNames << suggestedName;
    if (saveFiles_.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << caption.toStdString();
        return {};
    }
    const QString path = saveFiles_.front();
    saveFiles_.pop_front();
    return path;
}

int ScriptedDialogs::execModal(QDialog& dialog) {
    expectNoWaitCursor(dialog.windowTitle());
    if (modals_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog.windowTitle().toStdString();
        return QDialog::Rejected;
    }
    // The function is moved out and its slot removed before it runs, so if it opens another modal
    // dialog, that one takes the next answer. The dialog itself is not executed here: the
    // function's return value is the result.
    auto answer = std::move(modals_.front());
    modals_.pop_front();
    return answer(dialog);
}

}  // namespace testsupport
