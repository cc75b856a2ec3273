// Qt's own message box behind the dialog seam, answered as it opens: its title, kind and text.
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Shown {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Shows the box and reads it once it is up, then presses its OK button.
Shown showAndRead(platform::MessageKind kind, const QString& text) {
    Shown shown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = {box->windowTitle(), box->icon(), box->text()};
        box->button(QMessageBox::Ok)->click();
    });
    reader.start(0);
    platform::dialogs().showMessage(kind, text, nullptr);
    return shown;
}

TEST(QtMessageBox, IsTitledWithTheHostsDisplayNameAndKeepsItsKindAndText) {
    const QString previous = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Gestão Empresarial"));
    const struct {
        platform::MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {{platform::MessageKind::Information, QMessageBox::Information},
                 {platform::MessageKind::Error, QMessageBox::Critical}};
    for (const auto& c : cases) {
        const Shown shown = showAndRead(c.kind, QStringLiteral("Documento não encontrado."));
        EXPECT_EQ(shown.title.toStdString(), "Gestão Empresarial");
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.text.toStdString(), "Documento não encontrado.");
    }
    QGuiApplication::setApplicationDisplayName(previous);
}

}  // namespace
