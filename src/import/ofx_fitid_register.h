// The banks' transaction ids (OFX FITIDs) already imported, per account, in EXTRATO_OFX_FITID:
// a transaction whose id is there is stored, even when the bank has reworded its memo since.
#pragma once

#include "firebird/query.h"

#include <QString>
#include <optional>

namespace fb {
class Database;
class Transaction;
}

namespace importer {

struct StatementEntry;

// Works in the import's reserved transaction, so an id is remembered in the same commit as its
// entry. Where the database has no such table (it is ours, not the customer's) nothing is known
// and nothing remembered; whether it exists is asked once, at the first id.
class FitidRegister {
public:
    FitidRegister(fb::Database& database, fb::Transaction& reserved);

    bool known(const StatementEntry& entry, const QString& fitid);
    void remember(const StatementEntry& entry, const QString& fitid);
    void close();

private:
    bool present();

    fb::Database& database_;
    fb::Query lookup_;
    fb::Query insert_;
    std::optional<bool> present_;
};

}  // namespace importer
