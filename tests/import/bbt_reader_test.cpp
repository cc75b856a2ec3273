// The ".bbt" reader: line ends, the file's end, the encoding decided over the whole file, long
// lines, and what a path that is not a regular file gets.
#include "import/bbt_reader.h"

#include "import/regular_file.h"
#include "platform/app_error.h"
#include "qstring_printer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace {

using importer::BbtReader;
using importer::TextEncoding;

// What one full pass over a reader gives: the lines in order, and the encoding it reported.
struct Read {
    QStringList lines;
    TextEncoding encoding;
};

// Runs a whole text through a reader held in memory. setData copies the bytes, so the caller's
// array plays no further part. The loop ends when nextLine returns nothing, which an empty line
// does not do: it comes back as a string of length 0.
Read readAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BbtReader reader(buffer, QStringLiteral("t.bbt"));
    // The encoding is asked for before any line is read, so it has to be settled by the
    // constructor.
    Read read{{}, reader.encoding()};
    while (const std::optional<QString> line = reader.nextLine()) read.lines << *line;
    // The count taken by the scan must equal the number of lines handed out. Every case that goes
    // through this helper checks it, so blank ends, Ctrl-Z and NUL have to be treated alike in
    // both passes.
    EXPECT_EQ(read.lines.size(), reader.lineCount());
    return read;
}

TEST(BbtReader, LineEndsTheEndOfTheTextAndTheBlankEnd) {
    const struct {
        const char* name;
        // A plain literal converts only up to its first NUL, so the NUL cases give their length:
        // "a\r\nb\0c\r\nd" is 9 bytes. The literal with Ctrl-Z before "b" is split because b is a
        // hex digit and would be taken into the \x escape.
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"final line break adds no line", "a\r\nb\r\n", {"a", "b"}},
        {"final lone CR", "a\r", {"a"}},
        {"blank line in the middle is kept", "a\n\nb", {"a", "", "b"}},
        {"blanks in the middle are kept", "a\n \t \nb", {"a", " \t ", "b"}},
        {"empty lines at the end", "a\r\n\r\n\r\n", {"a"}},
        {"blanks and tabs at the end", "a\r\n   \r\n\t\r\n", {"a"}},
        {"Ctrl-Z on a line of its own", "a\r\nb\r\n\x1A", {"a", "b"}},
        {"Ctrl-Z ending the last line", "a\r\nb\x1A", {"a", "b"}},
        {"Ctrl-Z and blank lines", "a\r\n\x1A\r\n\r\n", {"a"}},
        {"Ctrl-Z in the middle is text", "a\r\n\x1A\r\nb", {"a", "\x1A", "b"}},
        {"Ctrl-Z inside the last line is text",
         "a\x1A"
         "b",
         {"a\x1A"
          "b"}},
        {"blanks in the last field stay", "a  \r\n", {"a  "}},
        {"empty file", "", {}},
        {"only line breaks", "\r\n\n", {}},
        {"NUL ends the text", QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"NUL right after a line break", QByteArray("a\r\n\0b", 5), {"a"}},
        {"NUL first", QByteArray("\0a\r\nb", 5), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.bytes).lines, c.lines);
    }
}

// A CR at the end of one chunk and its LF at the start of the next are one line end.
TEST(BbtReader, LineEndsAcrossChunks) {
    // The CR sits at offset at - 1 and the LF at offset at. For 64 * 1024 that is byte 65535, the
    // last of the first 64 KiB, and byte 65536, the first of the next. The values on either side
    // put the pair wholly before or wholly after that border.
    for (const int at : {64 * 1024 - 1, 64 * 1024, 64 * 1024 + 1}) {
        SCOPED_TRACE(at);
        QByteArray bytes(at - 1, 'x');
        bytes += "\r\ny\r\n";
        const QStringList lines = readAll(bytes).lines;
        // A CR and LF taken as two ends would give a third, empty line between the x's and "y".
        // ASSERT stops here, since the next checks index both lines.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].size(), at - 1);
        EXPECT_EQ(lines[1], QStringLiteral("y"));
    }
}

TEST(BbtReader, TheEncodingIsDecidedOverTheWholeFile) {
    // The same words as the text below, one byte per character, with \x80 for the euro sign. The
    // literal is broken after \xE7 because the "a" that follows is a hex digit.
    const QByteArray w1252 =
        "Fun\xE7\xE3o Cobran\xE7"
        "a N\xC3O \x80";
    const QByteArray utf8Bytes = QStringLiteral("Função Cobrança NÃO €").toUtf8();
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString text = QStringLiteral("Função Cobrança NÃO €");
    // One invalid sequence anywhere makes the whole file Windows-1252, so valid UTF-8 lines before
    // it come out with each byte as a character: ç, bytes C3 A7, reads as "Ã§". A leading mark is
    // dropped even then. C0 AF and ED A0 80 have the shape of UTF-8 but are forbidden by it, and
    // C3 before a line end is not completed by the A7 of the next line.
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QStringList lines;
    } cases[] = {
        {"Windows-1252", w1252, TextEncoding::Windows1252, {text}},
        {"plain ASCII is read the same either way", "TARIFA\r\nDOC", TextEncoding::Windows1252, {"TARIFA", "DOC"}},
        {"UTF-8", "x\r\n" + utf8Bytes, TextEncoding::Utf8, {"x", text}},
        {"UTF-8 with a byte-order mark", mark + utf8Bytes, TextEncoding::Utf8, {text}},
        {"a byte-order mark alone means UTF-8", mark + "0001;x", TextEncoding::Utf8, {"0001;x"}},
        {"a mark on a later line is dropped too", "a\r\n" + mark + "b", TextEncoding::Utf8, {"a", "b"}},
        {"a mark before bytes that are not UTF-8", mark + w1252, TextEncoding::Windows1252, {text}},
        {"UTF-8 lines, then one that is not",
         utf8Bytes + "\r\n" + utf8Bytes + "\r\n" + w1252,
         TextEncoding::Windows1252,
         {"FunÃ§Ã£o CobranÃ§a NÃƒO â‚¬", "FunÃ§Ã£o CobranÃ§a NÃƒO â‚¬", text}},
        {"overlong encoding", "\xC0\xAF", TextEncoding::Windows1252, {"À¯"}},
        {"encoded surrogate", "\xED\xA0\x80", TextEncoding::Windows1252, {"í\u00A0€"}},
        {"sequence cut at the end of a line", "\xC3\r\n\xA7", TextEncoding::Windows1252, {"Ã", "§"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(c.bytes);
        EXPECT_EQ(read.encoding, c.encoding);
        EXPECT_EQ(read.lines, c.lines);
    }
}

TEST(BbtReader, ALineOverTheLimitIsRefusedWhenItsTurnComes) {
    // The second line is one byte over the limit. The constructor must still accept the file,
    // count the long line among the three and hand out the one before it; the error belongs to the
    // call that reaches the long line.
    QByteArray bytes = "a\r\n" + QByteArray(importer::kMaxLineBytes + 1, '7') + "\r\nb\r\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BbtReader reader(buffer, QStringLiteral("t.bbt"));
    EXPECT_EQ(reader.lineCount(), 3);
    EXPECT_EQ(reader.nextLine(), QStringLiteral("a"));
    try {
        reader.nextLine();
        // Reached only if the call above returned. Without it, a reader that accepted the line
        // would pass the test, as the check of the message is never run.
        ADD_FAILURE() << "no error";
    } catch (const platform::AppError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("a linha tem mais de 4.194.304 bytes; não é uma linha de extrato."));
    }
}

// The lines are read again after the scan: a file changed in between is refused, not misread.
TEST(BbtReader, AFileChangedAfterTheScanIsRefused) {
    const struct {
        const char* name;
        QByteArray scanned;
        QByteArray read;
        const char* message;
    } cases[] = {
        {"shorter", "a\r\nb\r\nc", "a\r\nb", "o arquivo mudou durante a importação (ficou mais curto)."},
        {"no longer UTF-8", "a\r\n\xC3\xA7", "a\r\n\xE7",
         "o arquivo mudou durante a importação (esta linha não é UTF-8)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.scanned;
        // Given the array's address, the buffer keeps no copy of its own, which is what lets the
        // test swap the content after the constructor has scanned it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        BbtReader reader(buffer, QStringLiteral("t.bbt"));
        bytes = c.read;  // the buffer reads what its array now holds
        QStringList read;
        try {
            while (const std::optional<QString> line = reader.nextLine()) read << *line;
            ADD_FAILURE() << "no error";
        } catch (const platform::AppError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
        // The unchanged first line is handed out before the error in both cases. value(0) gives an
        // empty string if nothing was read, so the check fails instead of indexing an empty list.
        EXPECT_EQ(read.value(0), QStringLiteral("a"));
    }
}

// Random bytes must never crash the reader: each line parses or fails with the module's error.
TEST(BbtReader, RandomBytesParseOrThrowAppError) {
    // The seed is fixed, so a failing run can be repeated with the same standard library.
    std::mt19937 random(20050131);
    // Gives 0 to n - 1, so n must be at least 1.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    // No NUL: it would end the text before the shaped lines below.
    QByteArray blob;
    for (int i = 0; i < 1 << 16; ++i) blob.append(char(1 + pick(255)));
    // Lines shaped like the bank's, each field either plausible or junk, so both paths run.
    const char* const plausible[] = {"001", "31012005", "00000000000015050", "S A L D O", "D", ""};
    for (int line = 0; line < 2000; ++line) {
        // Between 10 and 14 fields.
        const int fieldCount = 10 + pick(5);
        for (int field = 0; field < fieldCount; ++field) {
            if (field) blob.append(';');
            // Three fields in four are plausible. The rest are 0 to 19 random bytes, which may
            // hold a semicolon or a line end and so change the line's shape as well.
            if (pick(4)) {
                blob.append(plausible[pick(std::size(plausible))]);
            } else {
                for (int n = pick(20); n > 0; --n) blob.append(char(1 + pick(255)));
            }
        }
        blob.append("\r\n");
    }

    QBuffer buffer(&blob);
    buffer.open(QIODevice::ReadOnly);
    BbtReader reader(buffer, QStringLiteral("t.bbt"));
    int entries = 0;
    int failed = 0;
    // Bounded by the line count, not by an empty result, because next may give no entry for a line
    // and may throw. The calls go on after an error, so a failed line must not hold up the ones
    // after it.
    for (int line = 0; line < reader.lineCount(); ++line) {
        try {
            if (reader.next()) ++entries;
        } catch (const platform::AppError&) {
            ++failed;
        }
    }
    // Both counts must be above zero, or the run has exercised only one of the two outcomes.
    EXPECT_GT(entries, 0);
    EXPECT_GT(failed, 0);
}

// What is not a regular file is said so, and a named pipe without a writer does not block.
TEST(OpenRegularFile, RefusesWhatIsNotARegularFileSayingWhatItIs) {
    QTemporaryDir dir;
    const QDir at(dir.path());
    const QString folder = at.filePath("pasta.bbt"), pipe = at.filePath("pipe.bbt"), loop = at.filePath("laco.bbt"),
                  dangling = at.filePath("quebrado.bbt"), missing = at.filePath("nao-existe.bbt"),
                  locked = at.filePath("sem-leitura.bbt"), inFile = at.filePath("arquivo.bbt/x.bbt");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A link that names itself, so following it never ends.
    ASSERT_TRUE(QFile::link(loop, loop));
    ASSERT_TRUE(QFile::link(missing, dangling));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. The read permission is taken away afterwards.
    QFile(locked).open(QIODevice::WriteOnly);
    // A regular file that inFile's path then uses as if it were a folder.
    QFile(at.filePath("arquivo.bbt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool root = geteuid() == 0;

    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {folder, "é uma pasta, não um arquivo."},
        {pipe, "é um pipe nomeado (FIFO), não um arquivo."},
        {loop, "os links simbólicos do caminho formam um laço."},
        {dangling, "é um link simbólico para algo que não existe."},
        {missing, "o arquivo não existe."},
        {inFile, "uma parte do caminho não é uma pasta."},
        {"/dev/null", "é um dispositivo de caracteres, não um arquivo."},
        {locked, "sem permissão de leitura."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (root && c.path == locked) continue;  // root reads it anyway
        try {
            importer::openRegularFile(c.path);
            ADD_FAILURE() << "opened";
        } catch (const platform::AppError& error) {
            // The two-argument arg fills both places in one pass, so a percent sign in the path is
            // not taken for a place marker.
            EXPECT_EQ(error.message(),
                      QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(c.path, c.reason));
        }
    }
}

}  // namespace
