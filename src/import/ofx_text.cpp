// UTF-16 is told by its mark alone: without one a file is 8-bit text, as every bank's is.
#include "import/ofx_text.h"

#include "platform/app_error.h"
#include "platform/text_encoding.h"
#include "platform/win1252.h"

#include <QIODevice>

namespace ofx {
namespace {

constexpr qint64 kChunk = 64 * 1024;

// An empty read can mean the end or a failure, and atEnd() tells them apart. For the callers an
// empty array therefore means only the end.
QByteArray readChunk(QIODevice& device) {
    QByteArray bytes = device.read(kChunk);
    if (bytes.isEmpty() && !device.atEnd())
        throw platform::AppError(QStringLiteral("Não foi possível ler o arquivo: %1").arg(device.errorString()));
    return bytes;
}

void rewind(QIODevice& device) {
    if (!device.seek(0))
        throw platform::AppError(QStringLiteral("Não foi possível ler o arquivo: %1").arg(device.errorString()));
}

// Windows-1252 gets an empty decoder that must not be used; TextChunks::next converts that text
// with fromWin1252 instead.
QStringDecoder decoderFor(Coding coding) {
    switch (coding) {
    case Coding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8);
    case Coding::Utf16LittleEndian:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case Coding::Utf16BigEndian:
        return QStringDecoder(QStringDecoder::Utf16BE);
    case Coding::Windows1252:
        break;
    }
    return QStringDecoder();
}

}  // namespace

Coding scanCoding(QIODevice& device, const std::function<void(qint64 bytes)>& chunkRead) {
    rewind(device);
    QByteArray bytes = readChunk(device);
    const platform::ByteOrderMark mark = platform::byteOrderMarkOf(bytes);
    // With a UTF-16 mark the scan ends after the first chunk and `chunkRead` is not called. The
    // device stays where it is, which does no harm because TextChunks rewinds it.
    if (mark == platform::ByteOrderMark::Utf16LittleEndian) return Coding::Utf16LittleEndian;
    if (mark == platform::ByteOrderMark::Utf16BigEndian) return Coding::Utf16BigEndian;
    platform::EncodingScan scan;
    if (platform::dropByteOrderMark(bytes)) scan.byteOrderMarkSeen();
    qint64 read = 0;
    // The scan goes on to the last chunk, since a file may be plain ASCII for a long way before
    // its first accented letter.
    while (!bytes.isEmpty()) {
        scan.add(bytes);
        read += bytes.size();
        if (chunkRead) chunkRead(read);
        bytes = readChunk(device);
    }
    return scan.encoding() == platform::TextEncoding::Utf8 ? Coding::Utf8 : Coding::Windows1252;
}

TextChunks::TextChunks(QIODevice& device, Coding coding)
    : device_(device), coding_(coding), decoder_(decoderFor(coding)) {
    rewind(device);
}

bool TextChunks::next(QString& text) {
    QByteArray bytes = readChunk(device_);
    // Only the first chunk can hold the mark. Its bytes are left out of read_, so bytesRead() can
    // end a little below the device's size.
    if (read_ == 0) bytes.remove(0, platform::byteOrderMarkSize(platform::byteOrderMarkOf(bytes)));
    read_ += bytes.size();
    const bool utf16 = coding_ == Coding::Utf16LittleEndian || coding_ == Coding::Utf16BigEndian;
    if (bytes.isEmpty()) {
        // An odd byte left over is half a character.
        if (utf16 && read_ % 2 != 0)
            throw DocumentError(QStringLiteral(
                "o arquivo começa com a marca de UTF-16, mas o texto UTF-16 termina no meio de um caractere."));
        return false;
    }
    // The decoder lives as long as the object because a chunk may end inside a character: if "ç"
    // in UTF-8 (C3 A7) is split, C3 is held until the next call. The text may thus be empty
    // although true is returned.
    text = coding_ == Coding::Windows1252 ? platform::fromWin1252(bytes) : QString(decoder_.decode(bytes));
    if (utf16 && decoder_.hasError())
        throw DocumentError(QStringLiteral("o arquivo começa com a marca de UTF-16, mas não é texto UTF-16 válido."));
    return true;
}

QString startText(const QByteArray& start) {
    switch (platform::byteOrderMarkOf(start)) {
    case platform::ByteOrderMark::Utf16LittleEndian:
        // The slice drops the mark, two bytes here and three for UTF-8. Errors are not looked at,
        // since the sample may end in the middle of a character.
        return QStringDecoder(QStringDecoder::Utf16LE).decode(start.sliced(2));
    case platform::ByteOrderMark::Utf16BigEndian:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(start.sliced(2));
    case platform::ByteOrderMark::Utf8:
        return QString::fromLatin1(start.sliced(3));
    case platform::ByteOrderMark::None:
        break;
    }
    return QString::fromLatin1(start);
}

}  // namespace ofx
