// Storing what a statement reader yields: every entry not yet in the table, in batches each
// committed as a whole. The clean-up removal that follows is the caller's next step.
#pragma once

#include "import/import_result.h"
#include "platform/app_error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace fb {
class Query;
class Transaction;
}  // namespace fb

namespace importer {

struct StatementEntry;
class StatementReader;

class ImportRecorder;

// The window's components the import writes through.
struct ImportTarget {
    fb::Transaction& insertTransaction;  // Tr_INSExtrato
    fb::Query& insertQuery;              // Qry_INSExtrato; the import gives it entryInsertSql()
    // Where the database keeps the import history: told of each entry in the batch that stores it.
    ImportRecorder* history = nullptr;
};

struct ImportProgress {
    std::function<void(int lineCount)> started;
    std::function<void(int line)> advanced;  // the line about to be read, from 1
    // A batch was committed and no turn is held: the moment to let the window breathe.
    std::function<void()> betweenBatches;
    // Asked before each line; true stops the import there, what is stored stays.
    std::function<bool()> stopRequested;
};

// A batch ends after this many lines or this long, whichever comes first: other imports of its
// accounts wait at most that long, and a lost server loses at most one batch.
struct BatchLimits {
    int lines = 100;
    int milliseconds = 50;
};

// A line the import could not read or store: names the line and the source and says what stayed
// stored; keeps the cause's kind.
class ImportLineError : public platform::AppError {
public:
    ImportLineError(const QString& message, QString causeClass)
        : AppError(message), causeClass_(std::move(causeClass)) {}
    QString className() const override { return causeClass_; }

private:
    QString causeClass_;
};

// The insert of one entry, bound as the duplicate count is: every new entry starts unlocated,
// with an empty note.
const QStringList& entryInsertSql();

// True when the table already holds `occurrence` rows (the first one is 1) with the entry's
// seven identifying values and its amount; counts on `query`'s transaction as it stands.
bool EntryExists(fb::Query& query, const StatementEntry& entry, int occurrence = 1);

// Stores what the reader yields. Identical entries within one account's run of lines of one
// date are distinct entries (two equal fees of a day), whatever lines of other accounts come
// between them; the run restarts when that account's date changes, so a later run of that
// account and date (files joined, overlapping exports) is matched against what is stored. Each
// batch's counts and inserts run in one transaction that holds its accounts' turns (or, on an
// older database, the table's write reservation), so two imports of one account at the same time
// cannot both find an entry missing; they go to the server together, in one round trip. Stops at
// the first bad line with ImportLineError, the lines before it stored.
ImportResult importStatement(StatementReader& reader, ImportTarget& target, const ImportProgress& progress = {},
                             const BatchLimits& limits = {});

// Reads a ".bbt" file; a path that is not a readable regular file throws platform::AppError
// before anything is stored.
ImportResult importStatementFile(const QString& path, ImportTarget& target, const ImportProgress& progress = {},
                                 const BatchLimits& limits = {});

}  // namespace importer
