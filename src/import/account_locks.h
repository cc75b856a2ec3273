// Imports of one account take turns; imports of other accounts and note saves go on. Each account
// key has a row in EXTRATO_IMPORTACAO_TRAVAS that an import holds for as long as a batch of it
// is open: another import of that account waits for the batch's end, at most the lock timeout.
#pragma once

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace importer {

struct StatementEntry;

// Another import holds the account longer than the wait: says who and since when.
class AccountBusy : public platform::AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("AccountBusy"); }
};

// One per import. The turns are the accounts' rows updated in `holder`, a read-committed
// transaction that never waits (started read committed where it is not active): its end, by
// commit, commit retaining or rollback, lets them go, and releaseAll follows it.
class AccountLocks {
public:
    AccountLocks(fb::Database& database, fb::Transaction& holder);

    // Whether the database has the table and the user may write it (asked once): where not, the
    // import reserves the whole table for each batch, as on an older database.
    bool present();
    // Takes the account's turn for the open batch, unless it holds it already: true. Without
    // `mayWait`, false at once where another import holds it; else throws AccountBusy when another
    // import holds it past the wait.
    bool take(const StatementEntry& entry, bool mayWait = true);
    // The turns of all these accounts that the open batch does not hold yet, in one statement that
    // never waits: the accounts another import holds, whose turns are not taken (the others are).
    QSet<QString> takeAll(const QStringList& keys);
    // The account an entry's turn is taken on.
    static QString keyOf(const StatementEntry& entry);
    // Whether the open batch holds any turn: it must not wait for another while it does, or two
    // imports could wait on each other.
    bool holdsAny() const;
    // The holder has ended (committed or rolled back): the next import of its accounts may go on.
    void releaseAll() noexcept;

private:
    bool claim(const QString& key, bool mayWait);
    fb::Query& blockFor(int size);
    void waitFor(const QString& key);
    [[noreturn]] void busy(const QString& key);

    fb::Database& database_;
    std::optional<bool> present_;
    QSet<QString> claimed_;
    fb::Transaction& holder_;
    fb::Query update_;
    // The same updates for many accounts at once, one block per number of places, kept for the
    // import.
    std::map<int, std::unique_ptr<fb::Query>> blocks_;
    // A turn the batch waits for, only ever its first: in a transaction of its own that waits,
    // rolled back once the holder has ended.
    fb::Transaction waited_;
    fb::Query waitedUpdate_;
    QSet<QString> held_;
};

}  // namespace importer
