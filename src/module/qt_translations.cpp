// Loads Debian's qt6-translations-l10n catalogues from Qt's translations folder.
#include "module/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace module {
namespace {

// A text every Qt catalogue translates: the Cancel button of input and message boxes.
bool qtTextsTranslated() { return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"); }

}  // namespace

bool installQtTranslations() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return false;
    auto* translator = new QTranslator(application);
    if (!translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void ensureQtTranslations() {
    static bool installed = false;
    if (installed || qtTextsTranslated()) return;
    installed = installQtTranslations();
}

}  // namespace module
