// Qt's own texts (dialog buttons, file and print dialogs, text field menus) in the user's language.
#pragma once

namespace module {

// Installs Qt's translations for the user's locale into the running application; false when
// there is none for that locale (or no application object).
bool installQtTranslations();

// The same for a module in a host that may not have done it: installs them once, and only when
// Qt's texts are not translated already.
void ensureQtTranslations();

}  // namespace module
