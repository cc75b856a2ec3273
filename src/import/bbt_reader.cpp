// The encoding must be known before the first line is stored, so the file is read twice: a scan
// that keeps nothing but a few counters, then the lines one by one. Memory stays flat however
// long the file is.
#include "import/bbt_reader.h"

#include "import/regular_file.h"
#include "import/statement_file.h"
#include "platform/app_error.h"
#include "platform/win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace importer {
namespace {

constexpr char kCtrlZ = '\x1A';
// The scan of a long file reports this often, so that the window answers meanwhile.
constexpr qint64 kReportBytes = 256 * 1024;

bool isFiller(char c) { return c == ' ' || c == '\t' || c == kCtrlZ; }

// Empty, blanks only, or an end-of-file mark: what may follow the last entry.
bool isFillerLine(const QByteArray& line) { return std::all_of(line.begin(), line.end(), isFiller); }

// A Ctrl-Z ending the last line, with nothing but blanks after it, is the end-of-file mark.
void dropEndOfFileMark(QByteArray& line) {
    const qsizetype mark = line.indexOf(kCtrlZ);
    if (mark >= 0 && std::all_of(line.begin() + mark, line.end(), isFiller)) line.truncate(mark);
}

}  // namespace

TextScan scanText(QIODevice& device, const ReadingProgress& progress, const QString& name) {
    ByteLines lines(device, kMaxLineBytes);
    QByteArray line;
    platform::EncodingScan encoding;
    int number = 0;
    TextScan scan;
    const qint64 total = device.size();
    qint64 reportAt = kReportBytes;
    while (lines.next(line)) {
        ++number;
        if (lines.position() >= reportAt) {
            reportReading(progress, lines.position(), total, name);
            reportAt = lines.position() + kReportBytes;
        }
        // A mark at the start of a line (the file's, or one of several files joined) is not text.
        if (platform::dropByteOrderMark(line)) encoding.byteOrderMarkSeen();
        if (!isFillerLine(line)) scan.lineCount = number;
        if (lines.tooLong()) {
            // A cut line may end inside a character: it is refused later anyway.
            encoding.addUnchecked(line);
        } else {
            // The line end keeps a sequence from running on into the next line.
            encoding.add(line);
            encoding.add("\n");
        }
    }
    scan.encoding = encoding.encoding();
    return scan;
}

BbtReader::BbtReader(const QString& path, const ReadingProgress& progress)
    : BbtReader(openRegularFile(path), nullptr, QFileInfo(path).fileName(), progress) {}

BbtReader::BbtReader(QIODevice& device, const QString& name, const ReadingProgress& progress)
    : BbtReader(nullptr, &device, name, progress) {}

BbtReader::BbtReader(std::unique_ptr<QFile> file, QIODevice* device, const QString& name,
                     const ReadingProgress& progress)
    : file_(std::move(file)), device_(device ? *device : *file_), name_(name), lines_(device_, kMaxLineBytes) {
    scan_ = scanText(device_, progress, name_);
    if (!device_.seek(0))
        throw platform::AppError(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(name_, device_.errorString()));
}

BbtReader::~BbtReader() = default;

std::optional<QString> BbtReader::nextLine() {
    if (line_ >= scan_.lineCount) return std::nullopt;
    ++line_;
    if (!lines_.next(bytes_))
        throw platform::AppError(QStringLiteral("o arquivo mudou durante a importação (ficou mais curto)."));
    if (lines_.tooLong())
        throw platform::AppError(QStringLiteral("a linha tem mais de %1 bytes; não é uma linha de extrato.")
                                     .arg(QLocale().toString(kMaxLineBytes)));
    platform::dropByteOrderMark(bytes_);
    if (line_ == scan_.lineCount) dropEndOfFileMark(bytes_);
    if (scan_.encoding == TextEncoding::Windows1252) return platform::fromWin1252(bytes_);
    std::optional<QString> text = platform::strictUtf8(bytes_);
    if (!text)
        throw platform::AppError(QStringLiteral("o arquivo mudou durante a importação (esta linha não é UTF-8)."));
    return text;
}

std::optional<StatementItem> BbtReader::next() {
    const std::optional<QString> text = nextLine();
    if (!text) return std::nullopt;
    StatementItem item;
    item.entry = parseStatementLine(*text);
    item.kind = isBalanceLine(item.entry) ? StatementItem::Kind::Balance : StatementItem::Kind::Entry;
    return item;
}

}  // namespace importer
