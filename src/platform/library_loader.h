// Calls a function that the running executable exports, the way a Windows module asks its host.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Looks `name` up in the image of `exePath` (the running executable) and calls it with `argument`.
// A missing image or export is skipped; every error is swallowed.
void callExecutableExport(const QString& exePath, const char* name, std::int32_t argument);

}  // namespace platform
