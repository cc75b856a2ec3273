// Writing the error log's records: separator, five labelled lines, an empty line.
#include "errors/error_log.h"

#include "platform/application.h"
#include "platform/formatting.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace errors {
namespace {

const QString kFileName = QStringLiteral("ZVKError.log");
constexpr qsizetype kSeparatorWidth = 62;
constexpr qsizetype kLabelWidth = 21;

QString recordLine(const QString& label, const QString& value) {
    return label.leftJustified(kLabelWidth, u'.') + QStringLiteral(": ") + value + u'\n';
}

// Every line break of the record (a message may bring LF, CR LF or CR) becomes CR LF.
QByteArray toLogBytes(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return platform::toWin1252(text);
}

bool insideSystemFolder(const QString& canonicalPath) {
    for (const QString& root : {QStringLiteral("/usr"), QStringLiteral("/opt")})
        if (canonicalPath == root || canonicalPath.startsWith(root + u'/')) return true;
    return false;
}

// Opens the log for appending without following a symbolic link or waiting for a pipe's reader;
// -1 unless it is a regular file. `created`: this call made the file.
int openRegularLog(const QByteArray& path, bool& created) {
    created = false;
    // A device is never opened at all: opening one can have effects of its own.
    struct stat found {};
    if (::lstat(path.constData(), &found) == 0 && !S_ISREG(found.st_mode)) return -1;
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.constData(), flags);
    if (fd < 0) return -1;
    // What was opened is what counts: the name may have been replaced since lstat.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        next += written;
        left -= written;
    }
}

}  // namespace

QString chooseErrorLogDirectory(const QString& executableDirectory, const QString& dataDirectory) {
    if (executableDirectory.isEmpty()) return dataDirectory;
    const QByteArray path = QFile::encodeName(executableDirectory);
    struct stat folder {};
    if (::stat(path.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid())
        return dataDirectory;
    // access() also sees a read-only mount, which permission bits do not show to root.
    if (::access(path.constData(), W_OK) != 0) return dataDirectory;
    const QString canonical = QFileInfo(executableDirectory).canonicalFilePath();
    return canonical.isEmpty() || insideSystemFolder(canonical) ? dataDirectory : executableDirectory;
}

QString userDataDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("extratos"));
}

QString errorLogDirectory() {
    const QString exe = platform::exeName();
    return chooseErrorLogDirectory(exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath(), userDataDirectory());
}

QStringList errorLogDirectories() {
    QStringList directories{errorLogDirectory()};
    const QString data = userDataDirectory();
    if (!directories.contains(data)) directories << data;
    return directories;
}

bool appendErrorRecord(const QString& directory, const ErrorRecord& record) {
    if (directory.isEmpty() || !QDir().mkpath(directory)) return false;
    bool created = false;
    const int fd = openRegularLog(QFile::encodeName(QDir(directory).filePath(kFileName)), created);
    if (fd < 0) return false;

    QString text = created ? QString(kSeparatorWidth, u'=') + QStringLiteral("\n\n")
                           : u'\n' + QString(kSeparatorWidth, u'-') + QStringLiteral("\n\n");
    text += recordLine(QStringLiteral("DATA/HORA"), platform::formatLogDateTime(record.moment));
    text += recordLine(QStringLiteral("Tipo de Erro"), record.className);
    text += recordLine(QStringLiteral("Descrição"), record.message);
    text += recordLine(QStringLiteral("Objeto com foco"), record.activeName);
    text += recordLine(QStringLiteral("Módulo"), record.caption);
    text += u'\n';
    // A short write (disk full) keeps what went out; the caller goes on regardless.
    writeAll(fd, toLogBytes(text));
    ::close(fd);
    return true;
}

void appendToErrorLog(const ErrorRecord& record, const QStringList& directories) {
    for (const QString& directory : directories)
        if (appendErrorRecord(directory, record)) return;
}

void WriteErrorLog(const QString& message, const QString& className, const QString& caption,
                   const QString& activeName) {
    appendToErrorLog({QDateTime::currentDateTime(), message, className, caption, activeName});
}

}  // namespace errors
