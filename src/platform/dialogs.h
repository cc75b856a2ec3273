// The one seam for every message box, input box, file dialog and modal dialog the module shows,
// so that tests can answer them without a screen.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

enum class MessageKind { Information, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // One OK button.
    virtual void showMessage(MessageKind kind, const QString& text, QWidget* parent) = 0;
    // An information message with OK (the default, also for Escape) and a second button
    // `action`; true when the user chose `action`.
    virtual bool showMessageWithAction(const QString& text, const QString& action, QWidget* parent) = 0;
    // A question with two buttons, `act` and `cancel` (the default, also for Escape); true for `act`.
    virtual bool askQuestion(const QString& text, const QString& act, const QString& cancel, QWidget* parent) = 0;
    // An edit field that starts with `value`, showing `placeholder` while empty; false when the
    // user cancels.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent,
                            const QString& placeholder = QString()) = 0;
    // A filter in the form "Description (*.ext)|*.ext|..."; starts in `folder` when given; an
    // empty result means cancelled.
    virtual QString openFile(const QString& filter, QWidget* parent, const QString& folder = QString()) = 0;
    // A file name to write, same filter form, `suggestedName` offered; empty means cancelled.
    virtual QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName,
                             QWidget* parent) = 0;
    // Runs a modal dialog and returns its result (QDialog::Accepted or Rejected).
    virtual int execModal(QDialog& dialog) = 0;
};

// Qt's real dialogs unless a test installed others.
Dialogs& dialogs();
// Installs a replacement (not owned); nullptr restores Qt's dialogs.
void setDialogs(Dialogs* replacement);

}  // namespace platform
