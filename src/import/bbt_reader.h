// Reads a ".bbt" statement file as a stream: its encoding decided over the whole file first,
// then each line decoded and read only when the import asks for it.
#pragma once

#include "import/byte_lines.h"
#include "import/reading_progress.h"
#include "import/statement_reader.h"
#include "platform/text_encoding.h"

#include <memory>

class QFile;
class QIODevice;

namespace importer {

using platform::TextEncoding;

// What a first pass over the bytes finds: the encoding by the platform's rule (a byte-order mark
// at the start of any line counts, as several files joined have one each). Blank lines, lines of
// blanks and a final Ctrl-Z (0x1A) after the last entry end the file and are not counted.
struct TextScan {
    TextEncoding encoding = TextEncoding::Windows1252;
    int lineCount = 0;
};
// Reports the bytes scanned to `progress` every few hundred kilobytes, named `name`.
TextScan scanText(QIODevice& device, const ReadingProgress& progress = {}, const QString& name = {});

// The longest line read whole; a statement line is about 150 bytes.
inline constexpr qsizetype kMaxLineBytes = 4 * 1024 * 1024;

class BbtReader : public StatementReader {
public:
    // Opens the file (a regular file only) and scans it; throws platform::AppError, and
    // ReadingStopped when the clerk stops the scan.
    explicit BbtReader(const QString& path, const ReadingProgress& progress = {});
    // Reads from `device`, positioned at its start; `name` is the file name for messages.
    BbtReader(QIODevice& device, const QString& name, const ReadingProgress& progress = {});
    ~BbtReader() override;

    QString sourceName() const override { return name_; }
    int lineCount() const override { return scan_.lineCount; }
    TextEncoding encoding() const { return scan_.encoding; }
    std::optional<StatementItem> next() override;

    // The next line's text, decoded; nothing after the last counted line. A file that changed
    // since the scan (shorter, or no longer UTF-8) throws platform::AppError.
    std::optional<QString> nextLine();

private:
    BbtReader(std::unique_ptr<QFile> file, QIODevice* device, const QString& name, const ReadingProgress& progress);

    std::unique_ptr<QFile> file_;
    QIODevice& device_;
    QString name_;
    TextScan scan_;
    ByteLines lines_;
    QByteArray bytes_;
    int line_ = 0;
};

}  // namespace importer
