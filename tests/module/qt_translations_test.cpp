// Qt's own texts in Portuguese: the module loads Qt's translations when its host did not, once.
#include "module/qt_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// One process: the host (this test program) has installed nothing before.
TEST(QtTranslations, TheModuleInstallsThemOnceWhenTheHostHasNot) {
    ASSERT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
    module::ensureQtTranslations();
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"),
              QStringLiteral("Visualizar impressão"));

    // Already translated (by the host or an earlier window): no second translator.
    const QList<QTranslator*> before = QCoreApplication::instance()->findChildren<QTranslator*>();
    module::ensureQtTranslations();
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>(), before);
}

}  // namespace
