// Production dialogs: Qt's message box, input dialog and file dialog.
#include "platform/dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace platform {
namespace {

// "Name (*.a)|*.a|Other (*.*)|*.*" keeps the descriptions; Qt reads the patterns from them.
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList descriptions;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        if (!description.contains(u'(')) description += QStringLiteral(" (%1)").arg(parts[i + 1]);
        descriptions << description;
    }
    return descriptions.join(QStringLiteral(";;"));
}

class QtDialogs final : public Dialogs {
public:
    void showMessage(MessageKind kind, const QString& text, QWidget* parent) override {
        // Titled as the host names itself, never after its program file.
        QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                        QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    bool showMessageWithAction(const QString& text, const QString& action, QWidget* parent) override {
        QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        parent);
        QPushButton* chosen = box.addButton(action, QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        // Enter and Escape both land on OK, so only a deliberate choice of the action gives true.
        // The button belongs to the box, so the comparison must come before the box goes.
        return box.clickedButton() == chosen;
    }
    // Starts with no standard buttons, so the box shows just the two added here. Cancel takes both
    // Enter and Escape: a stray key never confirms the act.
    bool askQuestion(const QString& text, const QString& act, const QString& cancel, QWidget* parent) override {
        QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                        parent);
        QPushButton* yes = box.addButton(act, QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(cancel, QMessageBox::RejectRole);
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent,
                    const QString& placeholder) override {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        // The dialog offers no access to its edit field, so it is looked up among the children,
        // after setTextValue has put the dialog in text mode.
        if (auto* field = dialog.findChild<QLineEdit*>()) field->setPlaceholderText(placeholder);
        // On cancel the caller's value stays as it was.
        if (dialog.exec() != QDialog::Accepted) return false;
        value = dialog.textValue();
        return true;
    }
    QString openFile(const QString& filter, QWidget* parent, const QString& folder) override {
        return QFileDialog::getOpenFileName(parent, QString(), folder, qtFilter(filter));
    }
    QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName,
                     QWidget* parent) override {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents location may name a folder that was never created; the home folder then
        // takes its place. The suggested name is joined to the folder, so the dialog opens there
        // with the name filled in.
        if (!QDir(folder).exists()) folder = QDir::homePath();
        return QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(suggestedName), qtFilter(filter));
    }
    int execModal(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs qtDialogs;
Dialogs* current = nullptr;

}  // namespace

// The choice is made at each call, so callers should ask again rather than keep the reference,
// which would miss a later setDialogs.
Dialogs& dialogs() { return current ? *current : qtDialogs; }

// Only the pointer is kept: the replacement must live until another call takes it out.
void setDialogs(Dialogs* replacement) { current = replacement; }

}  // namespace platform
