// Answers the module's dialogs in tests: records every message, replays queued answers.
#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

struct ShownMessage {
    platform::MessageKind kind;
    QString text;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    ScriptedDialogs() { platform::setDialogs(this); }
    ~ScriptedDialogs() override { platform::setDialogs(nullptr); }
    // It is the module's dialog seam while it lives: one at a time, never copied.
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Next message with a second button: that button (true) or OK. Unscripted ones get OK.
    void answerMessageAction(bool act) { actionAnswers_.push_back(act); }
    // Next question: answered with its action button (true) or Cancelar.
    void answerQuestion(bool act) { questionAnswers_.push_back(act); }
    // Next input box: confirmed with `value`, or cancelled.
    void answerInput(const QString& value) { inputs_.push_back({true, value}); }
    void cancelInput() { inputs_.push_back({false, {}}); }
    // Every input box from now on, queued answers spent: confirmed with `value` (for loops).
    void answerEveryInput(const QString& value) { everyInput_ = value; }
    // Next open dialog: this file (empty = cancel).
    void answerOpenFile(const QString& path) { files_.push_back(path); }
    // Next save dialog: this file (empty = cancel).
    void answerSaveFile(const QString& path) { saveFiles_.push_back(path); }
    // Next modal dialog: the function fills its controls and returns the result.
    void answerModal(std::function<int(QDialog&)> answer) { modals_.push_back(std::move(answer)); }

    std::vector<ShownMessage> messages;
    // The texts of `messages`, in order.
    QStringList messageTexts() const;
    // The first line of each, as a summary's or an error's headline.
    QStringList messageHeadlines() const;
    // The second button of each message shown with one ("" for plain messages).
    QStringList messageActions;
    // Every question asked, as "text [act|cancel]".
    QStringList questions;
    QStringList inputCaptions;
    QStringList inputPrompts;
    QStringList inputPlaceholders;
    QStringList fileFilters;
    QStringList openFolders;  // where each open dialog started
    QStringList suggestedSaveNames;

    void showMessage(platform::MessageKind kind, const QString& text, QWidget*) override;
    bool showMessageWithAction(const QString& text, const QString& action, QWidget*) override;
    bool askQuestion(const QString& text, const QString& act, const QString& cancel, QWidget*) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget*,
                    const QString& placeholder) override;
    QString openFile(const QString& filter, QWidget*, const QString& folder) override;
    QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName, QWidget*) override;
    int execModal(QDialog& dialog) override;

private:
    struct Input {
        bool confirmed;
        QString value;
    };
    std::deque<Input> inputs_;
    std::deque<bool> questionAnswers_;
    std::deque<bool> actionAnswers_;
    std::optional<QString> everyInput_;
    std::deque<QString> files_;
    std::deque<QString> saveFiles_;
    std::deque<std::function<int(QDialog&)>> modals_;
};

}  // namespace testsupport
