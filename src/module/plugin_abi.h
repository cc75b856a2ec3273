// The plug-in contract between a host and a module library: the six module exports, the host's
// three callbacks, and the length-prefixed wide strings both sides allocate and free alike.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define EXTRATOS_EXPORT extern "C" __attribute__((visibility("default")))

// Wide strings: a 32-bit byte length stored just before the first character, a terminating zero
// after the last. Inline so that host and module use the same allocator.
inline char16_t* SysAllocStringLen(const char16_t* text, std::uint32_t length) {
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(char16_t)));
    if (!block) return nullptr;
    const std::uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
    if (text) std::memcpy(chars, text, bytes);
    else std::memset(chars, 0, bytes);
    chars[length] = u'\0';
    return chars;
}

inline void SysFreeString(char16_t* text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

// Length in UTF-16 code units, without the terminator.
inline std::uint32_t SysStringLen(const char16_t* text) {
    if (!text) return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof(std::uint32_t), sizeof bytes);
    return bytes / sizeof(char16_t);
}

// Module exports. 8-bit texts are NUL-terminated UTF-8 (null = empty), copied by the module;
// parentWindow is the host's container QWidget*.
using DescriptionProc = void (*)(char16_t** result);
using CategoryProc = void (*)(char16_t** result);
using SelectIconProc = std::int32_t (*)();
using CategoryIconProc = std::int32_t (*)();
using CallProcProc = void (*)(const char* caption, void* parentWindow, std::int32_t moduleNumber, std::int32_t reserved,
                              const char* databaseName, const char* userName, const char* password, const char* extra);
using NewPositionProc = void (*)();

// Host exports the module calls, looked up in the running executable.
using HostCallbackProc = void (*)(std::int32_t);
inline constexpr const char* kHostSetLibOpen = "SetLibOpen";
inline constexpr const char* kHostResetLibOpen = "ResetLibOpen";
inline constexpr const char* kHostEnabledL1 = "EnabledL1";
