// Storing a statement file: every entry not yet in the table, one committed insert per line,
// then the clean-up removal for the account and period the user has selected.
#pragma once

#include "platform/app_error.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace fb {
class Query;
class Transaction;
}

struct StatementEntry;

namespace importer {

// The window's components the import writes through.
struct ImportTarget {
    fb::Transaction& insertTransaction;  // Tr_INSExtrato
    fb::Query& insertQuery;              // Qry_INSExtrato, holding the insert statement
    fb::Query& general;                  // Qry_Geral on Tr_Geral
};

struct ImportProgress {
    std::function<void(int lineCount)> started;
    std::function<void(int linesDone)> advanced;
};

struct ImportResult {
    int lines = 0;
    int stored = 0;
    int duplicates = 0;
    int balances = 0;
};

// The selection the clean-up removal works on.
struct CleanupSelection {
    QString accountKey;
    QDate from;
    QDate to;
};

// A line the import could not read or store: names the line and the file, keeps the cause's kind.
class ImportLineError : public platform::AppError {
public:
    ImportLineError(const QString& message, QString causeClass) : AppError(message), causeClass_(std::move(causeClass)) {}
    QString className() const override { return causeClass_; }

private:
    QString causeClass_;
};

// Rows holding the entry's seven identifying values and its amount.
int countEntries(fb::Query& general, const StatementEntry& entry);
// True when the table already holds `occurrence` such rows (the first one in a file is 1).
bool EntryExists(fb::Query& general, const StatementEntry& entry, int occurrence = 1);

// Reads and stores the file; stops at the first bad line with ImportLineError, the lines
// before it stored. The clean-up is the caller's next step.
ImportResult importStatementFile(const QString& path, ImportTarget& target, const ImportProgress& progress = {});

// The two clean-up deletes of credit entries, each in a fresh transaction committed at once.
void cleanupRemoval(fb::Query& general, const CleanupSelection& selection);

}  // namespace importer
