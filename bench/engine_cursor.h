// The statement list's statement through the bare client interface: what the engine alone takes
// to give the rows, nothing decoded, the reference the window's lists are set beside.
#pragma once

#include "browser/filter_query.h"

#include <QString>
#include <memory>

namespace fb {
class Database;
class Transaction;
}  // namespace fb

namespace bench {

class EngineCursor {
public:
    // Prepares the list's statement for `filter` (with `plan` when given) once, on `database`,
    // to run in `transaction`, which it starts.
    EngineCursor(fb::Database& database, fb::Transaction& transaction, const browser::StatementFilter& filter,
                 const browser::ListPlan& plan = {});
    ~EngineCursor();
    EngineCursor(const EngineCursor&) = delete;
    EngineCursor& operator=(const EngineCursor&) = delete;

    void open();
    // Up to `rows` more rows, or every row left when negative, into the output message; how many.
    int fetch(int rows = -1);
    void close();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace bench
