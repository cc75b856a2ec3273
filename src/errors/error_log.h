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

// The directory of the running executable (the host's), where the log lives.
QString errorLogDirectory();

// Appends one record to ZVKError.log in `directory`, in Windows-1252 with CR LF line ends.
// Every failure is swallowed: whatever was written stays, nothing is reported.
void appendErrorRecord(const QString& directory, const ErrorRecord& record);

// Appends a record stamped now to the log beside the running executable.
void WriteErrorLog(const QString& message, const QString& className, const QString& caption,
                   const QString& activeName);

}  // namespace errors
