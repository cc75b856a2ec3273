// Splits the bytes of a device into lines, reading a chunk at a time so that memory stays flat.
#pragma once

#include <QByteArray>

class QIODevice;

namespace importer {

// A line ends at CR LF, a lone CR or a lone LF (LF CR is two line ends); a NUL byte ends the text;
// a line break at the end adds no empty line.
class ByteLines {
public:
    // A line longer than `maxLineBytes` is returned cut to that length with `tooLong` set.
    ByteLines(QIODevice& device, qsizetype maxLineBytes);

    // False at the end of the text. Throws platform::AppError when the device cannot be read.
    bool next(QByteArray& line);
    bool tooLong() const { return tooLong_; }
    // Bytes consumed so far, line ends included.
    qint64 position() const { return consumed_ + pos_; }

private:
    bool fill();

    QIODevice& device_;
    const qsizetype maxLineBytes_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 consumed_ = 0;
    bool skipLineFeed_ = false;  // the last line ended at a CR: a LF right after it belongs to it
    bool ended_ = false;
    bool tooLong_ = false;
};

}  // namespace importer
