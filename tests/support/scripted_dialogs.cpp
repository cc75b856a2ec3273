// Unanswered dialogs fail the test instead of blocking it.
#include "scripted_dialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace testsupport {

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget*) {
    inputCaptions << caption;
    inputPrompts << prompt;
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << caption.toStdString();
        return false;
    }
    const Input input = inputs_.front();
    inputs_.pop_front();
    if (input.confirmed) value = input.value;
    return input.confirmed;
}

QString ScriptedDialogs::openFile(const QString& filter, QWidget*) {
    fileFilters << filter;
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return {};
    }
    const QString path = files_.front();
    files_.pop_front();
    return path;
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString&, QWidget*) {
    if (saveFiles_.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << caption.toStdString();
        return {};
    }
    const QString path = saveFiles_.front();
    saveFiles_.pop_front();
    return path;
}

int ScriptedDialogs::execModal(QDialog& dialog) {
    if (modals_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog.windowTitle().toStdString();
        return QDialog::Rejected;
    }
    auto answer = std::move(modals_.front());
    modals_.pop_front();
    return answer(dialog);
}

}  // namespace testsupport
