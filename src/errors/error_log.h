// The error log "ZVKError.log": one record per unexpected failure, appended, never read back.
#pragma once

#include <QDateTime>
#include <QString>

namespace errors {

struct ErrorRecord {
    QDateTime moment;
    QString message;     // may hold several lines
    QString className;
    QString caption;     // of the main window
    QString activeName;  // the focused control; empty when none
};

// Where the log goes: `executableDirectory` while that folder can be written, else `dataDirectory`
// (an installed host lives in a folder the clerk cannot write).
QString chooseErrorLogDirectory(const QString& executableDirectory, const QString& dataDirectory);

// The user's data folder for the module, e.g. ~/.local/share/extratos; whatever host loaded it.
QString userDataDirectory();

// The folder of the running executable (the host's) when writable, else the user's data folder.
QString errorLogDirectory();

// Appends one record to ZVKError.log in `directory`, in Windows-1252 with CR LF line ends.
// Every failure is swallowed: whatever was written stays, nothing is reported.
void appendErrorRecord(const QString& directory, const ErrorRecord& record);

// Appends a record stamped now to the log beside the running executable.
void WriteErrorLog(const QString& message, const QString& className, const QString& caption,
                   const QString& activeName);

}  // namespace errors
