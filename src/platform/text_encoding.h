// The code page of text from outside (statement files, OFX files, the server's messages): one rule
// for all of them, and the byte-order marks that announce one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace platform {

enum class TextEncoding { Windows1252, Utf8 };

inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Removes a UTF-8 byte-order mark at the start of `bytes`; true when there was one.
bool dropByteOrderMark(QByteArray& bytes);

// What the first bytes of a file announce. UTF-16 is never guessed without its mark.
enum class ByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };
ByteOrderMark byteOrderMarkOf(QByteArrayView start);
qsizetype byteOrderMarkSize(ByteOrderMark mark);

// The decision over a whole text read in pieces: valid UTF-8 that holds a multi-byte sequence or
// started with a byte-order mark is UTF-8; anything else is Windows-1252, so a single invalid
// byte anywhere makes the whole text Windows-1252 (banks declare one code page and send the other).
class EncodingScan {
public:
    // The next piece of the text; a character may be split between two pieces.
    void add(QByteArrayView bytes);
    // A piece that may have been cut inside a character: it counts as multi-byte text, unchecked.
    void addUnchecked(QByteArrayView bytes);
    // The text had a byte-order mark, left out of the pieces.
    void byteOrderMarkSeen() { mark_ = true; }
    // After the last piece; a sequence left unfinished at the end is not valid UTF-8.
    TextEncoding encoding();

private:
    QStringDecoder utf8_{QStringDecoder::Utf8};
    bool mark_ = false;
    bool multiByte_ = false;
    bool valid_ = true;
};

// The rule over a text held whole; a byte-order mark at its start counts.
TextEncoding decideEncoding(QByteArrayView bytes);

// A text held whole, decoded by the rule; a UTF-8 byte-order mark is not part of the text.
QString decodeText(QByteArrayView bytes);

// UTF-8 text; nothing when the bytes are not valid UTF-8. A byte-order mark stays in the text.
std::optional<QString> strictUtf8(QByteArrayView bytes);

}  // namespace platform
