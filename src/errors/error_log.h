// The error log "ZVKError.log": one record per unexpected failure, appended, never read back.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace errors {

struct ErrorRecord {
    QDateTime moment;
    QString message;  // may hold several lines
    QString className;
    QString caption;     // of the main window
    QString activeName;  // the focused control; empty when none
};

// Where the log goes: `executableDirectory` while it is a folder that the running user owns and
// can write, outside the system's folders (/usr, /opt); else `dataDirectory`. An installed host
// lives in a folder the clerk cannot write, and a log beside it as root would outlive the package.
QString chooseErrorLogDirectory(const QString& executableDirectory, const QString& dataDirectory);

// The user's data folder for the module, e.g. ~/.local/share/extratos; whatever host loaded it.
QString userDataDirectory();

// The folder of the running executable (the host's) where allowed, else the user's data folder.
QString errorLogDirectory();

// The folders to try in turn: errorLogDirectory(), then the user's data folder.
QStringList errorLogDirectories();

// Appends one record to ZVKError.log in `directory`, in Windows-1252 with CR LF line ends. Only a
// regular file is written: a symbolic link, a named pipe or a device of that name is left alone,
// and nothing waits on it. False when nothing could be written; a write cut short (disk full)
// keeps what went out and counts as written. Never throws, never reports.
bool appendErrorRecord(const QString& directory, const ErrorRecord& record);

// Appends the record in the first of `directories` whose log takes it.
void appendToErrorLog(const ErrorRecord& record, const QStringList& directories = errorLogDirectories());

// Appends a record stamped now, beside the running executable where allowed.
void WriteErrorLog(const QString& message, const QString& className, const QString& caption, const QString& activeName);

}  // namespace errors
