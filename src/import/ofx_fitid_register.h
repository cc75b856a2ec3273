// The banks' transaction ids (OFX FITIDs) already imported, per account, in EXTRATO_OFX_FITID:
// a transaction whose id is there with its date, amount and situation is stored, even when the
// bank has reworded its memo since. Where the words are the same the id adds nothing: the values
// decide, exactly as without the table.
#pragma once

#include "firebird/query.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace fb {
class Database;
class Transaction;
}  // namespace fb

namespace importer {

struct StatementEntry;

// Works in the import's batch transaction, so an id is remembered in the same commit as its
// entry. Where the database has no such table (it is ours, not the customer's) nothing is known
// and nothing remembered; whether it exists is asked once, at the first id. One register serves
// one import: it keeps the ids the file has used.
class FitidRegister {
public:
    // The most ids one lookup takes: its text stays within what the server parses.
    static constexpr int kMaxIds = 100;

    FitidRegister(fb::Database& database, fb::Transaction& batch);

    enum class Identity {
        None,       // no id, or no table: the entry's values decide
        New,        // an id not seen before: the values decide, and the id is remembered
        Same,       // imported before as it reads now: the values decide, as they would without the id
        Reworded,   // imported before with other words (memo or document): the same transaction
        Ignored,    // an id the bank did not make unique ("0", zeros, repeated in the file, or
                    // stored for a transaction of another date, amount or situation): the values decide
        Undecided,  // the id's first use in the file: the table decides (lookUp)
    };
    // What the file alone tells of an id, in file order: None, Ignored or Undecided.
    Identity screen(const StatementEntry& entry, const QString& fitid);

    // An undecided id and its transaction.
    struct Lookup {
        const StatementEntry* entry;
        const QString* fitid;
    };
    // The table's word on undecided ids, one round trip for up to kMaxIds of them: New, Same,
    // Reworded or Ignored for each. A failure says nothing of which id: lookUp of each alone does.
    std::vector<Identity> lookUp(std::span<const Lookup> ids);
    Identity lookUp(const StatementEntry& entry, const QString& fitid);

    void remember(const StatementEntry& entry, const QString& fitid);
    // Transactions whose id was ignored.
    int ignored() const { return ignored_; }
    void close();

private:
    bool present();
    Identity ignore();
    fb::Query& blockFor(int places);

    fb::Database& database_;
    fb::Transaction& batch_;
    fb::Query lookup_;
    fb::Query insert_;
    std::map<int, std::unique_ptr<fb::Query>> blocks_;  // by places
    std::optional<bool> present_;
    QSet<QStringList> usedInFile_;
    int ignored_ = 0;
};

}  // namespace importer
