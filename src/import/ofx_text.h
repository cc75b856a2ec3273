// The text of an OFX file: its code page decided from all of its bytes first, then the text
// decoded a chunk at a time, so that memory does not grow with the file.
#pragma once

#include "platform/app_error.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <functional>

class QIODevice;

namespace ofx {

// A file that cannot be read as an OFX document: its text or its structure is at fault. The
// message says what, without the file's name.
class DocumentError : public platform::AppError {
public:
    using AppError::AppError;
};

enum class Coding { Windows1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

// UTF-16 by its byte-order mark; otherwise UTF-8 or Windows-1252 by the platform's rule over the
// whole file, whatever its header declares (banks declare one and send the other). Reads the
// device from its start to its end; `chunkRead` (when given) after each chunk, with the bytes so far.
Coding scanCoding(QIODevice& device, const std::function<void(qint64 bytes)>& chunkRead = {});

// The decoded text of a device, from its start, a chunk at a time; a byte-order mark is not text.
class TextChunks {
public:
    TextChunks(QIODevice& device, Coding coding);

    // The next piece of text; false at the end. Throws platform::AppError when the device cannot
    // be read or a UTF-16 file holds what is not UTF-16.
    bool next(QString& text);
    qint64 bytesRead() const { return read_; }

private:
    QIODevice& device_;
    Coding coding_;
    QStringDecoder decoder_;
    QByteArray bytes_;
    qint64 read_ = 0;
};

// A few kilobytes from the start, decoded by what the byte-order mark says (else as Latin-1,
// which keeps the ASCII of tags and headers): for telling an OFX file by its first text.
QString startText(const QByteArray& start);

}  // namespace ofx
