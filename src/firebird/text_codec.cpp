// Windows-1252 through the platform's table; UTF-8 through Qt, where only a lone surrogate has no
// encoding.
#include "firebird/text_codec.h"

#include "firebird/character_sets.h"
#include "platform/win1252.h"

namespace fb {
namespace {

bool isWin1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    if (c > 0xFFFF) return false;
    const QString one{QChar(char16_t(c))};
    return platform::fromWin1252(platform::toWin1252(one)) == one;
}

}  // namespace

const char* TextCodec::name() const { return charSet_ == CharSet::Utf8 ? "UTF8" : "WIN1252"; }

unsigned TextCodec::id() const { return charSet_ == CharSet::Utf8 ? charset::kUtf8 : charset::kWin1252; }

QByteArray TextCodec::encode(QStringView text) const {
    return charSet_ == CharSet::Utf8 ? text.toUtf8() : platform::toWin1252(text);
}

QString TextCodec::decode(const char* data, qsizetype size) const {
    return charSet_ == CharSet::Utf8 ? QString::fromUtf8(data, size) : platform::fromWin1252(data, size);
}

QStringList TextCodec::unrepresentable(QStringView text) const {
    QStringList found;
    // Every bound text passes here: a character is made a text of its own only when it is refused.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) continue;
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const bool lone = c.isSurrogate() && !pair;
        const bool held = charSet_ == CharSet::Utf8 ? !lone : !lone && isWin1252(code);
        if (!held) {
            const QString character = text.sliced(i, pair ? 2 : 1).toString();
            if (!found.contains(character)) found << character;
        }
        if (pair) ++i;
    }
    return found;
}

qsizetype characterCount(QStringView text) {
    qsizetype count = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --count, ++i;
    return count;
}

}  // namespace fb
