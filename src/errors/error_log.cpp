// Writing the error log's records: separator, five labelled lines, an empty line.
#include "errors/error_log.h"

#include "platform/application.h"
#include "platform/formatting.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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

}  // namespace

QString chooseErrorLogDirectory(const QString& executableDirectory, const QString& dataDirectory) {
    // access() also sees a read-only mount, which permission bits do not show to root.
    const bool writable = !executableDirectory.isEmpty() && QFileInfo(executableDirectory).isDir() &&
                          ::access(QFile::encodeName(executableDirectory).constData(), W_OK) == 0;
    return writable ? executableDirectory : dataDirectory;
}

QString userDataDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("extratos"));
}

QString errorLogDirectory() {
    const QString exe = platform::exeName();
    return chooseErrorLogDirectory(exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath(), userDataDirectory());
}

void appendErrorRecord(const QString& directory, const ErrorRecord& record) {
    if (directory.isEmpty() || !QDir().mkpath(directory)) return;
    QFile file(QDir(directory).filePath(kFileName));
    const bool exists = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;

    QString text = exists ? u'\n' + QString(kSeparatorWidth, u'-') + QStringLiteral("\n\n")
                          : QString(kSeparatorWidth, u'=') + QStringLiteral("\n\n");
    text += recordLine(QStringLiteral("DATA/HORA"), platform::formatLogDateTime(record.moment));
    text += recordLine(QStringLiteral("Tipo de Erro"), record.className);
    text += recordLine(QStringLiteral("Descrição"), record.message);
    text += recordLine(QStringLiteral("Objeto com foco"), record.activeName);
    text += recordLine(QStringLiteral("Módulo"), record.caption);
    text += u'\n';
    // A short write (disk full) keeps what went out; the caller goes on regardless.
    file.write(toLogBytes(text));
    file.close();
}

void WriteErrorLog(const QString& message, const QString& className, const QString& caption,
                   const QString& activeName) {
    appendErrorRecord(errorLogDirectory(),
                      {QDateTime::currentDateTime(), message, className, caption, activeName});
}

}  // namespace errors
