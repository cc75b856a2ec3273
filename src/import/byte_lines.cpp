// Line splitting over fixed-size chunks; a CR at a chunk's end still pairs with the next LF.
#include "import/byte_lines.h"

#include "platform/app_error.h"

#include <QIODevice>
#include <algorithm>

namespace importer {
namespace {

// Turns a device's byte stream into lines. next() scans the buffered chunk for a terminator and
// calls fill() when that chunk is used up, so a line spanning chunks grows in the caller's array
// over several passes. The position and the pending LF live between calls, so a reader keeps one
// object per device and calls next() until it returns false.
constexpr qsizetype kChunk = 64 * 1024;

bool endsText(char c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

ByteLines::ByteLines(QIODevice& device, qsizetype maxLineBytes) : device_(device), maxLineBytes_(maxLineBytes) {}

bool ByteLines::fill() {
    if (ended_) return false;
    consumed_ += pos_;
    pos_ = 0;
    buffer_.resize(kChunk);
    const qint64 got = device_.read(buffer_.data(), kChunk);
    if (got < 0)
        throw platform::AppError(QStringLiteral("Não foi possível ler o arquivo: %1").arg(device_.errorString()));
    buffer_.resize(got);
    if (got == 0) ended_ = true;
    return got > 0;
}

bool ByteLines::next(QByteArray& line) {
    line.clear();
    tooLong_ = false;
    bool started = false;
    for (;;) {
        // A last line without a terminator is still returned, since `started` records that it had
        // bytes.
        if (pos_ == buffer_.size() && !fill()) return started;
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[pos_] == '\n') ++pos_;
            continue;
        }
        const char* begin = buffer_.constData() + pos_;
        const char* end = buffer_.constData() + buffer_.size();
        const char* stop = std::find_if(begin, end, endsText);
        if (stop != begin) started = true;
        const qsizetype room = maxLineBytes_ - line.size();
        if (stop - begin > room) tooLong_ = true;
        line.append(begin, std::min<qsizetype>(stop - begin, std::max<qsizetype>(room, 0)));
        pos_ += stop - begin;
        if (stop == end) continue;
        if (*stop == '\0') {
            ended_ = true;
            // With the buffer cut at the NUL, later calls go to fill(), which `ended_` stops.
            buffer_.resize(pos_);
            return started;
        }
        ++pos_;
        skipLineFeed_ = *stop == '\r';
        return true;
    }
}

}  // namespace importer
