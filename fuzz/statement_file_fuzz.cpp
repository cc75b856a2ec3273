// Fuzz target: statement file bytes through the streaming reader, SplitText and the line parser.
#include "fuzz_check.h"
#include "import/bbt_reader.h"
#include "import/statement_file.h"
#include "platform/app_error.h"

#include <QBuffer>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using importer::BbtReader;
using importer::isBalanceLine;
using importer::parseStatementLine;
using importer::SplitText;
using importer::StatementEntry;

// The streaming reader's lines: as many as its first pass counted, none holding a line end; a
// file it cannot read is refused with the module's error, never with anything else.
QStringList readLines(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    QStringList lines;
    try {
        BbtReader reader(device, QStringLiteral("fuzz.bbt"));
        while (const std::optional<QString> line = reader.nextLine()) lines << *line;
        FUZZ_CHECK(lines.size() == reader.lineCount());
    } catch (const platform::AppError&) {
        // A refused file is a defined result; the lines read before it are still checked.
    }
    for (const QString& line : lines) FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    return lines;
}

// Splitting and joining back with the separator gives the text; no field holds a separator; what
// the list held before stays in front.
QStringList checkSplit(const QString& text, const QString& separator) {
    QStringList list{QStringLiteral("before")};
    SplitText(text, separator, list);
    FUZZ_CHECK(!list.isEmpty() && list.first() == u"before");
    list.removeFirst();
    if (separator.isEmpty()) {
        FUZZ_CHECK(list == QStringList{text});
        return list;
    }
    FUZZ_CHECK(list.join(separator) == text);
    for (const QString& field : list) FUZZ_CHECK(!field.contains(separator));
    return list;
}

// A line either gives an entry that is its fields as they stand, or fails with the module's error.
void checkEntry(const QString& line) {
    const QStringList fields = checkSplit(line, QStringLiteral(";"));
    FUZZ_CHECK(fields.size() == line.count(u';') + 1);
    try {
        const StatementEntry entry = parseStatementLine(line);
        FUZZ_CHECK(fields.size() >= 12);
        FUZZ_CHECK(entry.ag == fields[0] && entry.conta == fields[1] && entry.ago == fields[5] &&
                   entry.documento == fields[7] && entry.historico == fields[9] && entry.situacao == fields[11]);
        FUZZ_CHECK(entry.data.isValid() && entry.data.toString(u"ddMMyyyy") == fields[3]);
        FUZZ_CHECK(std::isfinite(entry.valor) && entry.valor >= 0);
        isBalanceLine(entry);
    } catch (const platform::AppError&) {
        // A refused line is a defined result; anything else escapes and is a finding.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = readLines(bytes);
    // The first line, cut to three characters, is a second separator for the others, so the
    // fuzzer also tries separators of its own (an empty one included).
    const QString separator = lines.isEmpty() ? QString() : lines.first().left(3);
    for (const QString& line : lines) {
        checkEntry(line);
        checkSplit(line, separator);
    }
    return 0;
}
