// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes map to C1 controls.
#include "platform/win1252.h"

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// Indexed by the byte less 0x80: byte 0x85 is entry 5, U+2026.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Built from the forward table on the first call, so the two directions cannot disagree. The table
// is a function-local static, so the reference stays valid for later calls.
const std::unordered_map<char16_t, char>& reverseHighControls() {
    static const auto table = [] {
        std::unordered_map<char16_t, char> map;
        for (std::size_t i = 0; i < kHighControls.size(); ++i)
            map.emplace(kHighControls[i], static_cast<char>(0x80 + i));
        return map;
    }();
    return table;
}

}  // namespace

// Each byte gives exactly one UTF-16 unit, so the text has its final size at once and the loop
// fills every uninitialized place.
QString fromWin1252(const char* data, qsizetype size) {
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        // Where plain char is signed, 0x80 and above would be negative and miss the range test
        // below.
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray toWin1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // These codes equal their bytes. U+0080 to U+009F must go through the table: U+0081 is in
        // it and comes back as 0x81, U+0080 is not and becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[i] = static_cast<char>(c);
        } else {
            const auto& table = reverseHighControls();
            const auto it = table.find(c);
            out[i] = it != table.end() ? it->second : '?';
        }
    }
    return bytes;
}

}  // namespace platform
