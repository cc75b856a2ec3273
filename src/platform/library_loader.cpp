// POSIX form of GetModuleHandle/GetProcAddress on the running executable.
#include "platform/library_loader.h"

#include <dlfcn.h>

namespace platform {
namespace {

using ExportedProc = void (*)(std::int32_t);

#ifdef _WIN32
// The Windows form, kept so the code ports: the running image is already loaded.
void* moduleHandle(const QString& exePath) { return GetModuleHandleW(reinterpret_cast<LPCWSTR>(exePath.utf16())); }
void* lookUp(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void release(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// dlopen(nullptr) gives the handle of the main program, which is the running executable.
void* moduleHandle(const QString&) { return dlopen(nullptr, RTLD_LAZY); }
void* lookUp(void* handle, const char* name) { return dlsym(handle, name); }
void release(void* handle) { dlclose(handle); }
#endif

}  // namespace

void callExecutableExport(const QString& exePath, const char* name, std::int32_t argument) {
    void* handle = nullptr;
    try {
        if (exePath.isEmpty()) return;
        handle = moduleHandle(exePath);
        if (!handle) return;
        auto proc = reinterpret_cast<ExportedProc>(lookUp(handle, name));
        if (!proc) return;
        proc(argument);
    } catch (...) {
        if (handle) release(handle);
    }
}

}  // namespace platform
