// A batch's lines counted and inserted by the server in one round trip: an EXECUTE BLOCK with
// the lines' values as its parameters, which answers which of them it stored.
#pragma once

#include "firebird/query.h"
#include "import/statement_entry.h"

#include <QString>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace fb {
class Database;
class Transaction;
}  // namespace fb

namespace importer {

// One line of a batch, as the block takes it.
struct BlockLine {
    StatementEntry entry;
    int occurrence = 1;  // the line is new while the table holds fewer rows of its values
    QString fitid;       // the bank's id to remember beside it; empty for none
};

// The blocks are prepared once per size and kept for the import; a batch of another size is sent
// in the next larger one, its unused places empty. Each line is what the import's own count and
// insert do for it, in file order, so a line counts the rows its batch stored before it.
class EntryBlocks {
public:
    // The most lines one block takes: its text stays within what the server parses.
    static constexpr int kMaxLines = 100;

    EntryBlocks(fb::Database& database, fb::Transaction& batch);

    // Per line, true where it was stored (false: the table held it already). Lines with an id
    // are remembered in EXTRATO_OFX_FITID, stored or not. A statement that fails ends the
    // batch's transaction, as any other does; the database's error says nothing of which line.
    std::vector<bool> store(std::span<const BlockLine> lines);
    void close();

private:
    fb::Query& blockFor(int size, bool fitids);

    fb::Database& database_;
    fb::Transaction& batch_;
    std::map<std::pair<int, bool>, std::unique_ptr<fb::Query>> prepared_;
};

}  // namespace importer
