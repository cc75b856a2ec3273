// The path is checked with stat() and opened non-blocking, then checked again on the open file:
// a named pipe put there in between can neither block the window nor be read.
#include "import/regular_file.h"

#include "platform/app_error.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace importer {
namespace {

QString notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("é uma pasta, não um arquivo.");
    if (S_ISFIFO(mode)) return QStringLiteral("é um pipe nomeado (FIFO), não um arquivo.");
    if (S_ISSOCK(mode)) return QStringLiteral("é um socket, não um arquivo.");
    if (S_ISCHR(mode)) return QStringLiteral("é um dispositivo de caracteres, não um arquivo.");
    if (S_ISBLK(mode)) return QStringLiteral("é um dispositivo de blocos, não um arquivo.");
    return QStringLiteral("não é um arquivo comum.");
}

QString failure(int error, const QByteArray& path) {
    struct stat link {};
    switch (error) {
    case ENOENT:
        if (lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return QStringLiteral("é um link simbólico para algo que não existe.");
        return QStringLiteral("o arquivo não existe.");
    case ELOOP:
        return QStringLiteral("os links simbólicos do caminho formam um laço.");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta.");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de leitura.");
    case ENAMETOOLONG:
        return QStringLiteral("o caminho é longo demais.");
    default:
        return QStringLiteral("erro do sistema %1 (%2).").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

[[noreturn]] void refuse(const QString& path, const QString& reason) {
    throw platform::AppError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(path, reason));
}

}  // namespace

std::unique_ptr<QFile> openRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (stat(native.constData(), &info) != 0) refuse(path, failure(errno, native));
    if (!S_ISREG(info.st_mode)) refuse(path, notAFile(info.st_mode));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) refuse(path, failure(errno, native));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const mode_t mode = info.st_mode;
        ::close(fd);
        refuse(path, notAFile(mode));
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(path, file->errorString());
    }
    return file;
}

}  // namespace importer
