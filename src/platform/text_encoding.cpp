// The encoding rule is decided over the whole text before any of it is decoded: the first bytes
// cannot tell a Windows-1252 file whose first accented letter is on its last line.
#include "platform/text_encoding.h"

#include "platform/win1252.h"

#include <algorithm>

namespace platform {
namespace {

const QByteArrayView kUtf8Mark(kUtf8ByteOrderMark, 3);

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool dropByteOrderMark(QByteArray& bytes) {
    if (!bytes.startsWith(kUtf8Mark)) return false;
    bytes.remove(0, kUtf8Mark.size());
    return true;
}

ByteOrderMark byteOrderMarkOf(QByteArrayView start) {
    if (start.startsWith(kUtf8Mark)) return ByteOrderMark::Utf8;
    if (start.startsWith("\xFF\xFE")) return ByteOrderMark::Utf16LittleEndian;
    if (start.startsWith("\xFE\xFF")) return ByteOrderMark::Utf16BigEndian;
    return ByteOrderMark::None;
}

qsizetype byteOrderMarkSize(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::None:
        return 0;
    case ByteOrderMark::Utf8:
        return kUtf8Mark.size();
    case ByteOrderMark::Utf16LittleEndian:
    case ByteOrderMark::Utf16BigEndian:
        return 2;
    }
    return 0;
}

void EncodingScan::add(QByteArrayView bytes) {
    if (!valid_) return;
    const bool ascii = isAscii(bytes);
    // Before the first multi-byte sequence no character can be pending in the decoder.
    if (ascii && !multiByte_) return;
    multiByte_ = multiByte_ || !ascii;
    // The decoder runs only when its result is taken.
    const QString decoded = utf8_.decode(bytes);
    valid_ = !utf8_.hasError();
}

void EncodingScan::addUnchecked(QByteArrayView bytes) {
    if (!isAscii(bytes)) multiByte_ = true;
}

TextEncoding EncodingScan::encoding() {
    // Any ASCII byte after an unfinished sequence is an error of the decoder.
    if (valid_ && multiByte_) {
        const QString end = utf8_.decode(QByteArrayView("\n", 1));
        valid_ = !utf8_.hasError();
    }
    return valid_ && (mark_ || multiByte_) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

TextEncoding decideEncoding(QByteArrayView bytes) {
    EncodingScan scan;
    if (bytes.startsWith(kUtf8Mark)) {
        scan.byteOrderMarkSeen();
        bytes = bytes.sliced(kUtf8Mark.size());
    }
    scan.add(bytes);
    return scan.encoding();
}

QString decodeText(QByteArrayView bytes) {
    if (decideEncoding(bytes) == TextEncoding::Windows1252) return fromWin1252(bytes.data(), bytes.size());
    if (bytes.startsWith(kUtf8Mark)) bytes = bytes.sliced(kUtf8Mark.size());
    return QString::fromUtf8(bytes);
}

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace platform
