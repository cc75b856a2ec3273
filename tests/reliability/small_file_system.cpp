// Mounting, filling and unmounting the test's own tmpfs.
#include "small_file_system.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace reliability {

// Waits at most two minutes. `output` is filled on failure as well, so the caller can show why; a
// program that cannot be started gives false.
bool run(const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Does not throw when the mount fails, for instance without root: the caller asks mounted() and
// finds the reason in error().
SmallFileSystem::SmallFileSystem(qint64 bytes) {
    QString output;
    // Without a valid folder mount is not called, and error() stays empty.
    mounted_ = dir_.isValid() && run(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), dir_.path()},
                                     &output);
    error_ = output.trimmed();
}

SmallFileSystem::~SmallFileSystem() {
    // Must come before dir_ is destroyed, since a folder cannot be removed while something is
    // mounted on it.
    if (mounted_) run(QStringLiteral("umount"), {dir_.path()});
}

QString SmallFileSystem::path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

// A remount keeps the files already there and refuses later writes.
bool SmallFileSystem::makeReadOnly() {
    return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_.path()});
}

void SmallFileSystem::fill() {
    QFile filler(path(QStringLiteral("filler")));
    // Unbuffered, so that each write reaches the file system and its refusal is seen at once.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray page(kPage, 'x');
    // Ends at the first short or failed write. The file stays, so the space stays taken.
    while (filler.write(page) == page.size()) {}
}

}  // namespace reliability
