// Queries: prepared once per text, executed with any transaction, rows read in chunks on demand.
#include "firebird/query.h"

#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/input_message_p.h"
#include "firebird/row_decoder_p.h"
#include "firebird/sql_params_p.h"
#include "firebird/transaction.h"
#include "firebird/watchdog_p.h"

#include <QLoggingCategory>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_map>

namespace fb {
namespace {

// Statement texts only: values are bound, and never logged.
Q_LOGGING_CATEGORY(lcSql, "extratos.sql", QtInfoMsg)

// A statement that fails ends its transaction: whatever it had locked (a row it was updating,
// the table it was writing) must not stay locked until the transaction's next use.
class RollbackOnFailure {
public:
    explicit RollbackOnFailure(Transaction& transaction) : transaction_(transaction) {}
    ~RollbackOnFailure() {
        if (std::uncaught_exceptions() > exceptions_) transaction_.forget();
    }
    RollbackOnFailure(const RollbackOnFailure&) = delete;
    RollbackOnFailure& operator=(const RollbackOnFailure&) = delete;

private:
    Transaction& transaction_;
    const int exceptions_ = std::uncaught_exceptions();
};

}  // namespace

using namespace client;

struct Query::State {
    PositionalSql positional;
    QStringList names;                     // distinct parameter names, in order of appearance
    std::vector<QVariant> values;          // by distinct name; an unbound one stays null
    std::vector<const QVariant*> markers;  // the value of each '?'

    Ref<Firebird::IStatement> statement;
    bool hasCursor = false;
    InputMessage input;
    std::optional<RowDecoder> output;

    Ref<Firebird::IResultSet> cursor;
    // The rows as fetched, packed one after another; a row is decoded whole when first read (a
    // search over a long list reads one column of each row, the grid a screenful of rows).
    std::vector<unsigned char> packed;
    std::vector<std::uint32_t> rowStart;  // where each row begins in `packed`
    // The rows read so far (a screenful of a long list, say), by row; all of them at the fetch
    // when they have blobs.
    std::unordered_map<int, std::unique_ptr<QVariant[]>> decoded;
    int rowCount = 0;
    int current = -1;
    bool open = false;
    bool eof = true;
    bool allFetched = true;
    // Why reading the cursor failed. It is not read again: a broken connection answers a later
    // fetch with a false end of data, which would cut the result short without a word.
    std::exception_ptr fetchFailure;

    // Appends the row in the output buffer; one with blobs is decoded now, through the
    // transaction that fetched it.
    void appendRow(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        const size_t start = packed.size();
        if (start > std::numeric_limits<std::uint32_t>::max()) throw Error(Fault::ResultTooLarge);
        output->pack(packed);
        try {
            if (output->hasBlobs()) decoded[rowCount] = output->decode(packed.data() + start, attachment, transaction);
            rowStart.push_back(std::uint32_t(start));
        } catch (...) {
            packed.resize(start);
            decoded.erase(rowCount);
            throw;
        }
        ++rowCount;
    }

    // Drops every row from `count` on.
    void keepRows(int count) {
        if (size_t(count) < rowStart.size()) packed.resize(rowStart[size_t(count)]);
        rowStart.resize(size_t(count));
        std::erase_if(decoded, [count](const auto& kept) { return kept.first >= count; });
        rowCount = count;
    }

    bool holds(int row, int column) const {
        return output && row >= 0 && row < rowCount && column >= 0 && column < output->columnCount();
    }

    // The values of a row, decoded on its first reading.
    const QVariant* rowValues(int row, Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        std::unique_ptr<QVariant[]>& kept = decoded[row];
        if (!kept) kept = output->decode(packed.data() + rowStart[size_t(row)], attachment, transaction);
        return kept.get();
    }
};

Query::Query(Database& database, Transaction& transaction, QObject* parent)
    : QObject(parent), database_(database), transaction_(&transaction), state_(std::make_unique<State>()) {
    database_.attach(this);
}

Query::~Query() {
    attachmentGone();
    database_.detach(this);
}

void Query::setTransaction(Transaction& transaction) {
    if (&transaction == transaction_) return;
    close();
    transaction_ = &transaction;
}

void Query::setSql(const QStringList& lines) {
    if (lines == sql_) return;
    close();
    state_->output.reset();
    state_->statement.reset();
    sql_ = lines;
    State& s = *state_;
    s.positional = toPositional(sql_.join(u'\n'));
    s.names.clear();
    s.markers.clear();
    for (const QString& name : s.positional.names)
        if (!s.names.contains(name)) s.names << name;
    s.values.assign(size_t(s.names.size()), QVariant());
    for (const QString& name : s.positional.names) s.markers.push_back(&s.values[size_t(s.names.indexOf(name))]);
}

QStringList Query::paramNames() const { return state_->names; }

void Query::setParam(const QString& name, const QVariant& value) {
    const qsizetype index = state_->names.indexOf(name.toUpper());
    if (index < 0) throw Error(Fault::UnknownParameter, {name});
    if (!InputMessage::supports(value))
        throw Error(Fault::UnsupportedParameterValue, {name, QString::fromLatin1(value.typeName())});
    state_->values[size_t(index)] = value;
}

void Query::setParamAt(int index, const QVariant& value) {
    if (index < 0 || index >= state_->names.size()) throw Error(Fault::UnknownParameter, {QString::number(index)});
    if (!InputMessage::supports(value))
        throw Error(Fault::UnsupportedParameterValue, {state_->names[index], QString::fromLatin1(value.typeName())});
    state_->values[size_t(index)] = value;
}

void Query::clearParams() {
    for (QVariant& value : state_->values) value = QVariant();
}

void Query::prepare() {
    State& s = *state_;
    if (!database_.connected()) throw Error(Fault::NotConnected);
    if (!transaction_->active()) throw Error(Fault::TransactionNotActive);
    if (s.statement) return;
    qCDebug(lcSql).noquote() << s.positional.text;
    Status status;
    const QByteArray text = database_.codec().encode(s.positional.text);
    Ref<Firebird::IStatement> statement(watched(database_, WatchedWork::Statement, [&] {
        return database_.attachment()->prepare(&status, transaction_->handle(), unsigned(text.size()), text.constData(),
                                               kSqlDialect, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }));
    s.input.reset(statement->getInputMetadata(&status), s.positional.names, database_.codec());
    s.output.emplace(statement->getOutputMetadata(&status), database_.codec());
    s.hasCursor = statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR;
    s.statement = std::move(statement);
}

void Query::open() { open(false); }

void Query::openRow() { open(true); }

void Query::open(bool singleRow) {
    close();
    RollbackOnFailure rollback(*transaction_);
    prepare();
    State& s = *state_;
    s.keepRows(0);  // what a failed open may have left
    s.fetchFailure = nullptr;
    s.input.fill(s.markers);
    Status status;
    if (s.hasCursor && !singleRow) {
        s.cursor.reset(watched(database_, WatchedWork::Statement, [&] {
            return s.statement->openCursor(&status, transaction_->handle(), s.input.metadata(), s.input.buffer(),
                                           s.output->metadata(), 0);
        }));
        s.allFetched = false;
        s.open = true;
        try {
            fetchChunk(openingRows_);
        } catch (...) {
            releaseCursor();
            s.keepRows(0);
            s.open = false;
            s.allFetched = true;
            throw;
        }
    } else if (s.output->columnCount() > 0) {
        // A procedure's single row of output values, or a select's one row asked for without a cursor.
        watched(database_, WatchedWork::Statement, [&] {
            s.statement->execute(&status, transaction_->handle(), s.input.metadata(), s.input.buffer(),
                                 s.output->metadata(), s.output->buffer());
        });
        s.appendRow(database_.attachment(), transaction_->handle());
        s.open = true;
    } else {
        throw Error(Fault::NoRows);
    }
    s.eof = s.rowCount == 0;
    emit opened();
    setCurrent(s.rowCount > 0 ? 0 : -1);
}

void Query::execSql() {
    RollbackOnFailure rollback(*transaction_);
    execute();
}

bool Query::execSqlUnlessLocked() {
    RollbackOnFailure rollback(*transaction_);
    try {
        execute();
    } catch (const Error& error) {
        if (error.kind() != ErrorKind::Busy && error.kind() != ErrorKind::ConcurrentChange) throw;
        return false;
    }
    return true;
}

void Query::execute() {
    close();
    prepare();
    State& s = *state_;
    s.input.fill(s.markers);
    Status status;
    watched(database_, WatchedWork::Statement, [&] {
        s.statement->execute(&status, transaction_->handle(), s.input.metadata(), s.input.buffer(), nullptr, nullptr);
    });
}

void Query::close() {
    State& s = *state_;
    if (!s.open) return;
    emit aboutToClose();
    releaseCursor();
    s.keepRows(0);
    s.packed.shrink_to_fit();
    s.rowStart.shrink_to_fit();
    s.open = false;
    s.eof = true;
    s.allFetched = true;
    s.fetchFailure = nullptr;
    setCurrent(-1);
}

void Query::releaseCursor() {
    Ref<Firebird::IResultSet> cursor = std::move(state_->cursor);
    if (!cursor) return;
    try {
        watched(database_, WatchedWork::Statement, [&] {
            Status status;
            cursor->close(&status);
            cursor.release();
        });
    } catch (const Error&) {
        // Its transaction or connection is gone, and the cursor with it.
    }
}

bool Query::isOpen() const { return state_->open; }

int Query::fetchChunk(int rows) {
    State& s = *state_;
    if (!s.open || s.allFetched) return 0;
    if (s.fetchFailure) std::rethrow_exception(s.fetchFailure);
    Status status;
    const int from = s.rowCount;
    try {
        // One limit for the chunk: its rows come in a few answers of the server, a row with blobs
        // in a few more.
        const bool exhausted = watched(database_, WatchedWork::Statement, [&] {
            while (s.rowCount - from < rows) {
                if (s.cursor->fetchNext(&status, s.output->buffer()) != Firebird::IStatus::RESULT_OK) return true;
                s.appendRow(database_.attachment(), transaction_->handle());
            }
            return false;
        });
        if (exhausted) {
            s.allFetched = true;
            releaseCursor();
        }
    } catch (...) {
        // The whole rows read before the failure stay.
        s.fetchFailure = std::current_exception();
        releaseCursor();
        throw;
    }
    return s.rowCount - from;
}

bool Query::fetchMore() {
    const int from = state_->rowCount;
    int fetched = 0;
    try {
        fetched = fetchChunk();
    } catch (...) {
        // The rows read before the failure stay, and whoever shows them hears of them.
        if (state_->rowCount > from) emit rowsFetched(from, state_->rowCount - 1);
        throw;
    }
    if (fetched > 0) emit rowsFetched(from, from + fetched - 1);
    return fetched > 0;
}

bool Query::first() { return moveTo(0); }

bool Query::next() {
    State& s = *state_;
    if (!s.open || s.current < 0) {
        s.eof = true;
        return false;
    }
    if (s.current + 1 >= s.rowCount && !fetchMore()) {
        s.eof = true;
        return false;
    }
    setCurrent(s.current + 1);
    return true;
}

bool Query::last() {
    while (fetchMore()) {}
    return moveTo(state_->rowCount - 1);
}

bool Query::moveTo(int row) {
    State& s = *state_;
    while (row >= s.rowCount && fetchMore()) {}
    if (!s.open || row < 0 || row >= s.rowCount) {
        if (s.rowCount == 0) s.eof = true;
        return false;
    }
    s.eof = false;
    setCurrent(row);
    return true;
}

bool Query::eof() const { return state_->eof; }

int Query::currentRow() const { return state_->current; }

int Query::rowCount() const { return state_->rowCount; }

bool Query::allFetched() const { return state_->allFetched; }

QStringList Query::columnNames() const { return state_->output ? state_->output->names() : QStringList(); }

int Query::columnIndex(const QString& name) const { return state_->output ? state_->output->indexOf(name) : -1; }

const QVariant& Query::value(int row, int column) const {
    static const QVariant null;
    State& s = *state_;
    if (!s.holds(row, column)) return null;
    return s.rowValues(row, database_.attachment(), transaction_->handle())[column];
}

QVariant Query::peekValue(int row, int column) const {
    const State& s = *state_;
    if (!s.holds(row, column)) return {};
    if (const auto kept = s.decoded.find(row); kept != s.decoded.end() && kept->second)
        return kept->second[size_t(column)];
    return s.output->decode(s.packed.data() + s.rowStart[size_t(row)], column, database_.attachment(),
                            transaction_->handle());
}

Field Query::field(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0) throw Error(Fault::UnknownField, {name});
    if (!state_->open) throw Error(Fault::QueryClosed, {name});
    return Field(value(state_->current, column), name);
}

void Query::setCurrent(int row) {
    if (state_->current == row) return;
    state_->current = row;
    emit currentRowChanged(row);
}

void Query::attachmentGone() {
    try {
        close();
    } catch (...) {
        // A handler of aboutToClose failed; the rows go anyway.
    }
    state_->output.reset();
    state_->statement.reset();  // the last reference frees it on the server too
}

}  // namespace fb
