// The attachment's character set: how texts cross to the server and back, and which characters
// it cannot hold.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fb {

enum class CharSet { Win1252, Utf8 };

class TextCodec {
public:
    explicit TextCodec(CharSet charSet = CharSet::Win1252) : charSet_(charSet) {}

    CharSet charSet() const { return charSet_; }
    const char* name() const;  // as the parameter block names it ("WIN1252", "UTF8")
    unsigned id() const;       // as the server numbers it
    unsigned maxBytesPerChar() const { return charSet_ == CharSet::Utf8 ? 4 : 1; }

    // Only for texts without unrepresentable() characters: others would not survive.
    QByteArray encode(QStringView text) const;
    QString decode(const char* data, qsizetype size) const;

    // The distinct characters of `text` this set cannot hold, in order of first appearance.
    QStringList unrepresentable(QStringView text) const;

private:
    CharSet charSet_;
};

// Characters as the server counts them: a pair of UTF-16 surrogates is one.
qsizetype characterCount(QStringView text);

}  // namespace fb
