// The values are bound as the module binds them; the rows land in one output message, overwritten.
#include "engine_cursor.h"

#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/input_message_p.h"
#include "firebird/sql_params_p.h"
#include "firebird/transaction.h"
#include "platform/win1252.h"

#include <QVariant>
#include <map>
#include <vector>

namespace bench {

using namespace fb::client;

// Runs the list's statement directly on the client interface and counts its rows without decoding
// them. The constructor prepares the statement and binds its values once; open() starts a run and
// fetch() overwrites the single `message` buffer row by row. open() has to come before fetch(),
// and may be called again to repeat the run with the same values. The transaction is borrowed, so
// it has to outlive this object.
struct EngineCursor::State {
    fb::Transaction& transaction;
    Ref<Firebird::IStatement> statement;
    InputMessage input;
    Ref<Firebird::IMessageMetadata> output;
    std::vector<unsigned char> message;
    Ref<Firebird::IResultSet> cursor;
};

EngineCursor::EngineCursor(fb::Database& database, fb::Transaction& transaction, const browser::StatementFilter& filter,
                           const browser::ListPlan& plan)
    : s_(std::make_unique<State>(State{transaction, {}, {}, {}, {}, {}})) {
    const fb::PositionalSql sql = fb::toPositional(browser::statementFilterSql(filter, plan).join(u'\n'));
    std::map<QString, QVariant> values;
    for (const auto& [name, value] : browser::statementBindings(filter, plan)) values[name] = value;
    // The markers point into `values`, which must stay unchanged until fill() has read them. A
    // name used twice in the SQL appears twice here; one without a binding makes at() throw.
    std::vector<const QVariant*> markers;
    for (const QString& name : sql.names) markers.push_back(&values.at(name));
    if (!transaction.active()) transaction.start();
    Status status;
    const QByteArray text = platform::toWin1252(sql.text);
    // The length is in bytes of the converted text, and 3 is the SQL dialect.
    s_->statement.reset(database.attachment()->prepare(&status, transaction.handle(), unsigned(text.size()),
                                                       text.constData(), 3,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    s_->input.reset(s_->statement->getInputMetadata(&status), sql.names, database.codec());
    s_->input.fill(markers);
    s_->output.reset(s_->statement->getOutputMetadata(&status));
    s_->message.resize(s_->output->getMessageLength(&status));
}

EngineCursor::~EngineCursor() {
    try {
        close();
    } catch (...) {
        // The attachment is going: the cursor goes with it.
    }
    s_->statement.reset();
}

void EngineCursor::open() {
    // Ends the previous run first, so one prepared statement serves any number of runs.
    close();
    Status status;
    s_->cursor.reset(s_->statement->openCursor(&status, s_->transaction.handle(), s_->input.metadata(),
                                               s_->input.buffer(), s_->output.get(), 0));
}

int EngineCursor::fetch(int rows) {
    Status status;
    int fetched = 0;
    // The row limit is tested before fetching, so fetch(10) does not read and lose an eleventh
    // row.
    while ((rows < 0 || fetched < rows) &&
           s_->cursor->fetchNext(&status, s_->message.data()) == Firebird::IStatus::RESULT_OK)
        ++fetched;
    return fetched;
}

void EngineCursor::close() {
    if (!s_->cursor) return;
    Status status;
    s_->cursor->close(&status);
    // Closed: the object is gone with it.
    static_cast<void>(s_->cursor.release());
}

}  // namespace bench
