// Every Firebird failure becomes this one exception: the server's formatted message, unchanged,
// its status vector's error codes, and its kind, decided once from those codes when it is made.
#pragma once

#include "platform/app_error.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {

// What a failure means for its caller.
enum class ErrorKind {
    // The attachment is gone: nothing of its open transactions stays; connect again first.
    LostConnection,
    // No attachment can be made now (server down or refusing, database shut down or its file not
    // opened): check the database's name, or try again later.
    Unreachable,
    // Another transaction holds the table and the wait for it ran out: try again in a moment.
    Busy,
    // The row changed after this transaction's snapshot began, or is held by another: read it
    // again, then retry.
    ConcurrentChange,
    // A value the parameter, the column or the attachment cannot hold: retrying it unchanged
    // fails again.
    RefusedValue,
    // The user lacks a right the statement needs: it fails until an administrator grants it.
    NoPermission,
    // The server did not answer a call within the connection's limit and it was cancelled (and
    // the attachment closed when the server did not answer that either, fb::TimedOut): what the
    // call changed is not stored; try again once the server answers.
    TimedOut,
    // Anything else (the statement, the data, a rule of the schema, this layer): report it.
    Other,
};

// True where the same request may go through once the server, the network or the other user is
// done: the failure says nothing about the data that was sent.
bool isTransient(ErrorKind kind);

// A failure this layer finds itself, before or without the server: what it is, never worded for
// the user. The values it names travel as the error's arguments, in the order given here.
enum class Fault {
    ClientShutDown,             // the client was shut down in this process
    NotConnected,               // the database is not attached
    TransactionActive,          // started twice
    TransactionNotActive,       // used while not started
    UnknownParameter,           // 1: the parameter's name
    UnsupportedParameterValue,  // 1: the parameter's name; 2: the value's type
    NoRows,                     // opened a statement that returns no rows
    ResultTooLarge,             // the rows do not fit in one read
    UnknownField,               // 1: the field's name
    QueryClosed,                // 1: the field read from a closed query
    UnsupportedColumnType,      // 1: the column's SQL type; 2: the column's name
    NotANumber,                 // 1: the value; 2: the field's name
    NotAnInteger,               // 1: the value; 2: the field's name
    NotADate,                   // 1: the value; 2: the field's name
    UserServiceNotAttached,     // the users' service used before it was attached
    UserServiceWithoutServer,   // the users' service given no server
    MalformedUserServiceReply,  // the users' service answered what cannot be read
    UserListTooLarge,           // the server's user list did not fit in the answer
};

// An operating system's error number under a server's failure (errno, or a Windows server's
// GetLastError value).
struct SystemError {
    enum class System { Unix, Windows } system;
    long code;
};

class Error : public platform::AppError {
public:
    Error(QString message, std::vector<long> codes = {}, std::vector<SystemError> systemErrors = {});
    // The layer's own failure; its message is English, for the log of a developer.
    explicit Error(Fault fault, QStringList arguments = {});

    ErrorKind kind() const { return kind_; }
    // Set only where this layer found the failure itself (then there are no codes).
    std::optional<Fault> fault() const { return fault_; }
    const QStringList& arguments() const { return arguments_; }
    // Follows the kind: "DatabaseError" for Other.
    QString className() const override;
    // The isc_* codes of the status vector, in order (e.g. isc_deadlock, isc_not_valid).
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;
    const std::vector<SystemError>& systemErrors() const { return systemErrors_; }
    // The disk that holds the database, or the server's temporary files, has no room left.
    bool diskFull() const;

protected:
    Error(QString message, std::vector<long> codes, ErrorKind kind);

private:
    std::vector<long> codes_;
    ErrorKind kind_;
    std::vector<SystemError> systemErrors_;
    std::optional<Fault> fault_;
    QStringList arguments_;
};

// A stored value that does not read as the number or date the caller asked for: a conversion error, as
// the module's other bad numbers are, with the layer's fault (NotANumber, NotAnInteger, NotADate)
// behind it.
class ConversionFault : public platform::ConversionError {
public:
    ConversionFault(Fault fault, QStringList arguments);

    Fault fault() const { return fault_; }
    const QStringList& arguments() const { return arguments_; }

private:
    Fault fault_;
    QStringList arguments_;
};

// A bound value refused before anything was sent: too long for its parameter, or holding
// characters the attachment cannot carry. Says which parameter; wording it for the user is
// the caller's business.
class RefusedValue : public Error {
public:
    enum class Reason { TooLong, Unrepresentable };

    // `characters` counted as the server counts them, against the parameter's `maximum`.
    static RefusedValue tooLong(QString parameterName, qsizetype characters, qsizetype maximum);
    // `unheld`: the distinct characters the attachment cannot hold, in order of first appearance.
    static RefusedValue unrepresentable(QString parameterName, QStringList unheld);

    Reason reason() const { return reason_; }
    const QString& parameterName() const { return parameterName_; }
    qsizetype characters() const { return characters_; }
    qsizetype maximum() const { return maximum_; }
    const QStringList& unheld() const { return unheld_; }

private:
    RefusedValue(QString message, Reason reason, QString parameterName);

    Reason reason_;
    QString parameterName_;
    qsizetype characters_ = 0;
    qsizetype maximum_ = 0;
    QStringList unheld_;
};

// A call that the server did not answer within the connection's limit, ended from the watchdog.
// Says how it ended and what it was doing; wording it for the user is the caller's business.
class TimedOut : public Error {
public:
    enum class Ending {
        Cancelled,         // the server ended the call when asked: the connection goes on
        ConnectionClosed,  // the server did not answer the cancel either: the attachment is gone
    };

    TimedOut(Ending ending, bool duringCommit, int limitSeconds, std::vector<long> codes);

    Ending ending() const { return ending_; }
    // A commit sent before the server stopped answering may still have been carried out.
    bool duringCommit() const { return duringCommit_; }
    int limitSeconds() const { return limitSeconds_; }

private:
    Ending ending_;
    bool duringCommit_;
    int limitSeconds_;
};

}  // namespace fb
