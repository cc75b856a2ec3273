// The error log file, byte for byte, and its silent failures.
#include "errors/error_log.h"

#include "platform/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using errors::ErrorRecord;

// Opened without text mode, so the carriage returns stay in the result. A file that is missing or
// cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first record creates the file and starts it with a ruler of 62 equals signs. A later one
// starts with a blank line and a ruler of 62 hyphens. Each record also ends with a blank line,
// which makes two blank lines between records.
TEST(ErrorLog, NewFileThenAppendedRecordByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fixed time is passed in, so the whole file can be compared; it comes out as 31/01/2005
    // 14:05:09.
    errors::appendErrorRecord(
        dir.path(), {QDateTime(QDate(2005, 1, 31), QTime(14, 5, 9)), QStringLiteral("Conversão inválida"),
                     QStringLiteral("ConversionError"), QStringLiteral("Extratos"), QStringLiteral("BtImportar")});
    // Midnight shows the date only; no focused control leaves line 4 ending after ": ".
    errors::appendErrorRecord(dir.path(),
                              {QDateTime(QDate(2005, 2, 1), QTime(0, 0)), QStringLiteral("linha 1\r\nlinha 2\nlinha 3"),
                               QStringLiteral("DatabaseError"), QStringLiteral("Extratos Bancários"), QString()});

    // The accented letters are single Latin-1 bytes written as hex escapes. The literal is split
    // after \xF3 because the d that follows is itself a hex digit and would be read as part of the
    // escape. In the second description the lone line feed becomes CR LF, while the CR LF already
    // there is not doubled.
    const QByteArray expected = QByteArray(62, '=') +
                                "\r\n"
                                "\r\n"
                                "DATA/HORA............: 31/01/2005 14:05:09\r\n"
                                "Tipo de Erro.........: ConversionError\r\n"
                                "Descri\xE7\xE3o............: Convers\xE3o inv\xE1lida\r\n"
                                "Objeto com foco......: BtImportar\r\n"
                                "M\xF3"
                                "dulo...............: Extratos\r\n"
                                "\r\n"
                                "\r\n" +
                                QByteArray(62, '-') +
                                "\r\n"
                                "\r\n"
                                "DATA/HORA............: 01/02/2005\r\n"
                                "Tipo de Erro.........: DatabaseError\r\n"
                                "Descri\xE7\xE3o............: linha 1\r\n"
                                "linha 2\r\n"
                                "linha 3\r\n"
                                "Objeto com foco......: \r\n"
                                "M\xF3"
                                "dulo...............: Extratos Banc\xE1rios\r\n"
                                "\r\n";
    EXPECT_EQ(readAll(QDir(dir.path()).filePath(QStringLiteral("ZVKError.log"))), expected);
}

// Both fail for root too, where permission bits do not stop a write.
TEST(ErrorLog, UnwritableLogIsSwallowedSilently) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("ZVKError.log")));  // the log path is a directory
    // Used below as if it were the log folder; a path beneath a regular file cannot be opened.
    const QString regularFile = root.filePath(QStringLiteral("not-a-directory"));
    {
        // The inner block closes the file before the log code runs and leaves it empty, which the
        // size check at the end relies on.
        QFile file(regularFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ErrorRecord record{QDateTime::currentDateTime(), QStringLiteral("falha"), QStringLiteral("AppError"),
                             QStringLiteral("Extratos"), QString()};

    // Three ways to fail follow: the log's name is taken by a directory, the folder is really a
    // file, and the folder name is empty. None may raise, since this code runs while another error
    // is being handled.
    EXPECT_NO_THROW(errors::appendErrorRecord(root.path(), record));
    EXPECT_NO_THROW(errors::appendErrorRecord(regularFile, record));
    EXPECT_NO_THROW(errors::appendErrorRecord(QString(), record));

    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("ZVKError.log"))).isDir());
    EXPECT_EQ(QFileInfo(regularFile).size(), 0);
    // The two entries are the directory and the plain file made above. A third would mean that a
    // failed attempt left something behind.
    EXPECT_EQ(root.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
}

// A named pipe (with or without a reader) and a symbolic link named ZVKError.log: the handler
// neither waits nor writes through them, and the record goes to the next folder.
TEST(ErrorLog, OnlyARegularFileTakesTheRecordElseTheNextFolderDoes) {
    // The first folder holds the obstacle and the second is empty, so a record found in the second
    // proves that the first was passed over.
    QTemporaryDir dir, fallback;
    ASSERT_TRUE(dir.isValid() && fallback.isValid());
    const QString log = QDir(dir.path()).filePath(QStringLiteral("ZVKError.log"));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("alvo"));
    const QByteArray targetText = "outro arquivo\n";
    // True only when the whole text was accepted. The file object closes on return, so the text is
    // on disk before the link to it is made.
    const auto makeTarget = [&] {
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(targetText) == targetText.size();
    };
    // -1 means that no read end is open. Only the case of a pipe with a reader sets it, and the
    // loop uses it to decide whether there is a pipe to check.
    int reader = -1;
    // Each function puts its obstacle at the same path and reports whether that worked, so a
    // failed setup is not mistaken for a result of the log code.
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"pipe without a reader", [&] { return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0; }},
        {"pipe with a reader",
         [&] {
             if (::mkfifo(QFile::encodeName(log).constData(), 0600) != 0) return false;
             // Without O_NONBLOCK this open would wait for a writer, and the test would hang.
             reader = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         }},
        {"link to a file", [&] { return makeTarget() && QFile::link(target, log); }},
        {"link to nothing", [&] { return QFile::link(target, log); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const QFileInfo before(log);

        // The folders are given in order of preference. A blocking open for writing on the pipe
        // without a reader would never return, so a regression there shows as a hang and not as a
        // failed check.
        errors::appendToErrorLog({QDateTime::currentDateTime(), QStringLiteral("falha"), QStringLiteral("AppError"),
                                  QStringLiteral("Extratos"), QString()},
                                 {dir.path(), fallback.path()});

        const QFileInfo after(log);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        // If the target exists it must still hold its own text; if not, both sides are empty. A
        // file created through the dangling link would hold the log record instead of that text
        // and fail here.
        EXPECT_EQ(QFileInfo(target).exists() ? readAll(target) : QByteArray(),
                  QFileInfo(target).exists() ? targetText : QByteArray());
        if (reader >= 0) {
            char byte = 0;
            // With nothing in the pipe the read gives 0 when no writer has it open and -1 when one
            // has; a result of 1 is a byte of the record.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the record went into the pipe";
            ::close(reader);
            // Reset so that the link cases do not read from a closed descriptor.
            reader = -1;
        }
        const QString moved = QDir(fallback.path()).filePath(QStringLiteral("ZVKError.log"));
        EXPECT_TRUE(readAll(moved).contains("Tipo de Erro.........: AppError\r\n"));
        // The names must be free for the next case, since mkfifo and link fail on an existing one.
        // A record left in the second folder would also satisfy the next case's check. Removing a
        // link leaves its target, so the target is removed separately.
        QFile::remove(moved);
        QFile::remove(log);
        QFile::remove(target);
    }
}

// This one uses the real folder of the test program, so it needs that folder to be writable. The
// first assertion stops the test if the log would go elsewhere.
TEST(ErrorLog, WriteErrorLogAppendsBesideTheRunningExecutable) {
    const QString path = QDir(QFileInfo(platform::exeName()).absolutePath()).filePath(QStringLiteral("ZVKError.log"));
    ASSERT_EQ(QDir(errors::errorLogDirectory()).filePath(QStringLiteral("ZVKError.log")), path);
    // Noted before writing, so the test deletes only a log that it created itself.
    const bool existed = QFile::exists(path);
    // The time in milliseconds tells this record from those of earlier runs in the same file.
    const QString marker = QStringLiteral("marca %1").arg(QDateTime::currentMSecsSinceEpoch());

    errors::WriteErrorLog(marker, QStringLiteral("AppError"), QStringLiteral("Extratos"), QStringLiteral("Data1"));

    const QByteArray text = readAll(path);
    if (!existed) QFile::remove(path);
    // Only the end of the file is compared: older records may come before it, and the record's own
    // time is not known here. On failure the last 200 bytes are printed.
    EXPECT_TRUE(text.endsWith("Descri\xE7\xE3o............: " + marker.toLatin1() +
                              "\r\n"
                              "Objeto com foco......: Data1\r\n"
                              "M\xF3"
                              "dulo...............: Extratos\r\n"
                              "\r\n"))
        << text.right(200).toStdString();
}

}  // namespace
