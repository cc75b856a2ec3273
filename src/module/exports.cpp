// The six functions a host finds in libextratos.so.
#include "module/plugin_abi.h"
#include "module/startup.h"

#include <QString>
#include <QWidget>

namespace {

QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// Hands a string to the host through its slot. The slot must come in holding null or a string from
// SysAllocStringLen, because whatever it holds is freed first. A null slot is skipped, and a
// failed allocation leaves null in it.
void assignWide(char16_t** result, const char16_t* value, std::uint32_t length) {
    if (!result) return;
    SysFreeString(*result);
    *result = SysAllocStringLen(value, length);
}

}  // namespace

// The length counts UTF-16 units without the terminator, so it must change with the text:
// "Extratos" is 8.
EXTRATOS_EXPORT void Description(char16_t** result) { assignWide(result, u"Extratos", 8); }

EXTRATOS_EXPORT void Category(char16_t** result) { assignWide(result, u"Financeiro", 10); }

EXTRATOS_EXPORT std::int32_t SelectIcon() { return 38; }

EXTRATOS_EXPORT std::int32_t CategoryIcon() { return 3; }

EXTRATOS_EXPORT void CallProc(const char* caption, void* parentWindow, std::int32_t moduleNumber,
                              std::int32_t /*reserved*/, const char* databaseName, const char* userName,
                              const char* password, const char* /*extra*/) {
    // Null texts become empty strings here, and the reserved and extra arguments are ignored.
    module::OpenRequest request;
    request.caption = text(caption);
    request.parentWindow = static_cast<QWidget*>(parentWindow);
    request.moduleNumber = moduleNumber;
    request.databaseName = text(databaseName);
    request.userName = text(userName);
    request.password = text(password);
    module::openModuleWindow(request);
}

EXTRATOS_EXPORT void NewPosition() { module::newPosition(); }
