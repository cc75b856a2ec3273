// fb::Error and its kinds; built from a status vector: the client's own formatting of the message, and its codes.
#include "firebird/error.h"

#include "firebird/client_p.h"
#include "platform/text_encoding.h"
#include "platform/text_values.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace fb {
namespace {

// The first code of the table, in the table's order, decides: a lost connection also reports a
// network error.
ErrorKind kindOf(const std::vector<long>& codes) {
    // Rows are tried from the top, so a new code's place matters when it can arrive together with
    // others. A vector with both isc_lock_conflict and isc_deadlock gives Busy, because the lock
    // rows stand above the deadlock row.
    static const struct {
        long code;
        ErrorKind kind;
    } kinds[] = {
        {isc_net_read_err, ErrorKind::LostConnection},
        {isc_net_write_err, ErrorKind::LostConnection},
        {isc_lost_db_connection, ErrorKind::LostConnection},
        {isc_att_shutdown, ErrorKind::LostConnection},
        {isc_conn_lost, ErrorKind::LostConnection},
        {isc_network_error, ErrorKind::Unreachable},
        {isc_net_connect_err, ErrorKind::Unreachable},
        {isc_net_connect_listen_err, ErrorKind::Unreachable},
        {isc_connect_reject, ErrorKind::Unreachable},  // also a server that accepted and never answered in time
        {isc_unavailable, ErrorKind::Unreachable},
        {isc_shutdown, ErrorKind::Unreachable},
        {isc_io_error, ErrorKind::Unreachable},
        {isc_lock_timeout, ErrorKind::Busy},
        {isc_lock_conflict, ErrorKind::Busy},
        // A row another transaction changed, or still holds when the wait ends, reports both.
        {isc_update_conflict, ErrorKind::ConcurrentChange},
        {isc_deadlock, ErrorKind::ConcurrentChange},
        {isc_transliteration_failed, ErrorKind::RefusedValue},
        {isc_string_truncation, ErrorKind::RefusedValue},
        {isc_no_priv, ErrorKind::NoPermission},
    };
    // The outer loop runs over the table and the inner search over the codes, so the order of the
    // codes in the vector has no effect: {isc_network_error, isc_net_read_err} and the reverse
    // both give LostConnection.
    for (const auto& entry : kinds)
        if (std::find(codes.begin(), codes.end(), entry.code) != codes.end()) return entry.kind;
    // An empty code list ends here too.
    return ErrorKind::Other;
}

// The places %1 and %2 stand for the arguments in the order listed beside each Fault, so a text
// and that list must change together. The switch has no default, which lets a compiler warn when a
// new Fault has no text.
QString englishText(Fault fault) {
    switch (fault) {
    case Fault::ClientShutDown:
        return QStringLiteral("the database client was shut down in this process");
    case Fault::NotConnected:
        return QStringLiteral("the database is not connected");
    case Fault::TransactionActive:
        return QStringLiteral("the transaction is already active");
    case Fault::TransactionNotActive:
        return QStringLiteral("the transaction is not active");
    case Fault::UnknownParameter:
        return QStringLiteral("unknown parameter %1");
    case Fault::UnsupportedParameterValue:
        return QStringLiteral("parameter %1: unsupported value type %2");
    case Fault::NoRows:
        return QStringLiteral("the statement returns no rows");
    case Fault::ResultTooLarge:
        return QStringLiteral("the result is too large to be read at once");
    case Fault::UnknownField:
        return QStringLiteral("unknown field %1");
    case Fault::QueryClosed:
        return QStringLiteral("field %1 read from a closed query");
    case Fault::UnsupportedColumnType:
        return QStringLiteral("unsupported column type %1 in column %2");
    case Fault::NotANumber:
        return QStringLiteral("'%1' is not a number (field %2)");
    case Fault::NotAnInteger:
        return QStringLiteral("'%1' is not a whole number (field %2)");
    case Fault::NotADate:
        return QStringLiteral("'%1' is not a date (field %2)");
    case Fault::UserServiceNotAttached:
        return QStringLiteral("the users' service is not attached");
    case Fault::UserServiceWithoutServer:
        return QStringLiteral("no server given for the users' service");
    case Fault::MalformedUserServiceReply:
        return QStringLiteral("malformed answer from the server's users' service");
    case Fault::UserListTooLarge:
        return QStringLiteral("the server's user list did not fit in the answer");
    }
    // Reached only by a value that is none of the enumerators; every listed fault has returned
    // above.
    return QStringLiteral("database layer fault");
}

QString faultMessage(Fault fault, const QStringList& arguments) {
    return platform::filledIn(englishText(fault), arguments);
}

}  // namespace

// Judges by the kind alone. A TimedOut counts as transient even when its duringCommit() is set,
// and that commit may already have been carried out, so a caller should look at that flag before
// repeating the work.
bool isTransient(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::LostConnection:
    case ErrorKind::Unreachable:
    case ErrorKind::Busy:
    case ErrorKind::ConcurrentChange:
    case ErrorKind::TimedOut:
        return true;
    case ErrorKind::RefusedValue:
    case ErrorKind::NoPermission:
    case ErrorKind::Other:
        break;
    }
    return false;
}

// For failures read from a status vector. The third argument's type picks the overload: a list of
// system errors comes here and has its kind worked out, an ErrorKind goes to the protected
// constructor and is kept as given.
Error::Error(QString message, std::vector<long> codes, std::vector<SystemError> systemErrors)
    : Error(std::move(message), std::move(codes), ErrorKind::Other) {
    // Reads the member, not the parameter: `codes` was moved from in the delegation and would no
    // longer hold the codes.
    kind_ = kindOf(codes_);
    systemErrors_ = std::move(systemErrors);
}

// The message is built from `arguments` during the delegation, before the body moves the list
// away. With no codes, the kind is Other and hasCode() is false for every code.
Error::Error(Fault fault, QStringList arguments) : Error(faultMessage(fault, arguments), {}, ErrorKind::Other) {
    fault_ = fault;
    arguments_ = std::move(arguments);
}

// The base is initialised before the members, so the message is made while `arguments` is still
// whole. This type does not derive from fb::Error: a handler for that class does not catch it.
ConversionFault::ConversionFault(Fault fault, QStringList arguments)
    : ConversionError(faultMessage(fault, arguments)), fault_(fault), arguments_(std::move(arguments)) {}

bool Error::diskFull() const {
    // ENOSPC and EDQUOT; ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL.
    return std::any_of(systemErrors_.begin(), systemErrors_.end(), [](const SystemError& error) {
        // The system is tested before the number because the two numberings overlap: 112 is a full
        // disk on Windows but a host that is down on Linux.
        if (error.system == SystemError::System::Unix) return error.code == ENOSPC || error.code == EDQUOT;
        return error.code == 39 || error.code == 112;
    });
}

// Takes the kind as given and never consults the code table. A TimedOut therefore stays TimedOut
// even when its codes include isc_net_read_err.
Error::Error(QString message, std::vector<long> codes, ErrorKind kind)
    : AppError(std::move(message)), codes_(std::move(codes)), kind_(kind) {}

QString Error::className() const {
    switch (kind_) {
    case ErrorKind::LostConnection:
        return QStringLiteral("ConnectionLost");
    case ErrorKind::Unreachable:
        return QStringLiteral("DatabaseUnreachable");
    case ErrorKind::Busy:
        return QStringLiteral("DatabaseBusy");
    case ErrorKind::ConcurrentChange:
        return QStringLiteral("ConcurrentChange");
    case ErrorKind::RefusedValue:
        return QStringLiteral("RefusedValue");
    case ErrorKind::NoPermission:
        return QStringLiteral("PermissionDenied");
    case ErrorKind::TimedOut:
        return QStringLiteral("ServerTimeout");
    case ErrorKind::Other:
        break;
    }
    return QStringLiteral("DatabaseError");
}

// Looks at the codes themselves, whatever the kind, so it can single out a failure the kind table
// does not list, as the attach retry does with isc_already_opened.
bool Error::hasCode(long code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

RefusedValue::RefusedValue(QString message, Reason reason, QString parameterName)
    : Error(std::move(message), {}, ErrorKind::RefusedValue), reason_(reason),
      parameterName_(std::move(parameterName)) {}

RefusedValue RefusedValue::tooLong(QString parameterName, qsizetype characters, qsizetype maximum) {
    // Formatted before the name is moved into the error. For a parameter CODE with 12 characters
    // and a maximum of 10 it reads "CODE: 12 characters, at most 10".
    QString message = QStringLiteral("%1: %2 characters, at most %3").arg(parameterName).arg(characters).arg(maximum);
    RefusedValue error(std::move(message), Reason::TooLong, std::move(parameterName));
    error.characters_ = characters;
    error.maximum_ = maximum;
    return error;
}

// The characters are joined into the message first and moved into the error afterwards.
// characters() and maximum() stay 0 for this reason.
RefusedValue RefusedValue::unrepresentable(QString parameterName, QStringList unheld) {
    QString message = QStringLiteral("%1: not held by the attachment's character set: %2")
                          .arg(parameterName, unheld.join(QStringLiteral(", ")));
    RefusedValue error(std::move(message), Reason::Unrepresentable, std::move(parameterName));
    error.unheld_ = std::move(unheld);
    return error;
}

// The message tells how the call ended but not whether it was a commit; that is only in
// duringCommit().
TimedOut::TimedOut(Ending ending, bool duringCommit, int limitSeconds, std::vector<long> codes)
    : Error(QStringLiteral("no answer from the server within %1 s: %2")
                .arg(limitSeconds)
                .arg(ending == Ending::Cancelled ? QStringLiteral("the call was cancelled")
                                                 : QStringLiteral("the connection was closed")),
            std::move(codes), ErrorKind::TimedOut),
      ending_(ending), duringCommit_(duringCommit), limitSeconds_(limitSeconds) {}

namespace client {

// The client starts at the first call, and the language lets only one thread run that
// initialisation while others wait. If startClient() throws, nothing is stored and the next call
// tries again.
Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = startClient();
    return instance;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

namespace {

// Walks a list of a kind followed by its value, up to isc_arg_end. {isc_arg_gds, A,
// isc_arg_string, text, isc_arg_gds, B, isc_arg_end} gives the codes A, B. A null vector gives
// none.
std::vector<long> errorCodes(const intptr_t* vector, std::vector<SystemError>& systemErrors) {
    std::vector<long> codes;
    while (vector && *vector != isc_arg_end) {
        const intptr_t kind = *vector++;
        switch (kind) {
        case isc_arg_gds:
            codes.push_back(long(*vector++));
            break;
        case isc_arg_unix:
            systemErrors.push_back({SystemError::System::Unix, long(*vector++)});
            break;
        case isc_arg_win32:
            systemErrors.push_back({SystemError::System::Windows, long(*vector++)});
            break;
        // This kind takes three slots instead of two; skipping only one would make the pointer be
        // read as the next kind.
        case isc_arg_cstring:  // a length and a pointer
            vector += 2;
            break;
        default:  // one value: a string, a number, an interpreted text, a SQL state...
            ++vector;
            break;
        }
    }
    return codes;
}

// The values quoted in a message come in the attachment's character set: UTF-8 where the text
// is valid UTF-8 with some multi-byte sequence, Windows-1252 otherwise (the platform's rule).
QString decodeMessage(const char* text) { return platform::decodeText(QByteArrayView(text)); }

}  // namespace

Error errorFrom(Firebird::IStatus* status) {
    std::vector<char> buffer(8192, '\0');
    // The size passed is one less than the buffer's, so the last zero stays and the text is always
    // terminated.
    util()->formatStatus(buffer.data(), unsigned(buffer.size() - 1), status);
    std::vector<SystemError> systemErrors;
    // Kept as its own statement: the call fills systemErrors, and among the constructor's
    // arguments nothing would guarantee that it ran before the list was moved.
    std::vector<long> codes = errorCodes(status->getErrors(), systemErrors);
    return Error(decodeMessage(buffer.data()), std::move(codes), std::move(systemErrors));
}

}  // namespace client
}  // namespace fb
