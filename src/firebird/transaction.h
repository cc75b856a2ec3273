// A transaction on a connection: snapshot, read-write, waiting at most kLockTimeoutSeconds for
// another's lock, or the same with one table reserved for its writes.
#pragma once

#include <QByteArray>
#include <QString>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();  // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // How long a write waits for a row or table that another transaction holds.
    static constexpr int kLockTimeoutSeconds = 10;

    Database& database() const { return database_; }

    void start();  // throws when already active
    // Read committed instead: each statement sees what is committed when it starts, and a write
    // that waited for another's row goes on once that one commits (a snapshot would fail).
    void startReadCommitted();
    // The same, but a write finding another's lock fails at once instead of waiting.
    void startReadCommittedNoWait();
    // Read committed with `table` shared for its writes: others write it as before, but a
    // protected reservation of it waits until this transaction ends, and this one's start waits
    // for such a reservation to end, at most `lockTimeoutSeconds`.
    void startSharing(const QString& table, int lockTimeoutSeconds);
    // The same, but neither its start nor its writes wait: a protected reservation or another's
    // lock fails at once.
    void startSharingNoWait(const QString& table);
    // Starts it with `table` reserved for its writes: others read the table as before, but their
    // writes and reservations wait until this transaction ends, at most `lockTimeoutSeconds`.
    void startReserving(const QString& table, int lockTimeoutSeconds);
    // A failed commit rolls back, so that nothing it had locked stays locked.
    void commit();
    void rollback();  // does nothing when not active
    // Makes its work lasting and ends its row locks as a commit does, keeping its reservation, then
    // goes on as a new transaction of the same kind: one request where a commit and a start take
    // two. A failure rolls it back.
    void commitRetaining();
    bool active() const;

    // Ends it without commit when active, then starts it again.
    void restart();
    // Rolls back when active and never throws: for paths that already report a failure (a
    // statement failed, the connection goes away).
    void forget() noexcept;

    Firebird::ITransaction* handle() const;

private:
    friend class Database;
    void begin(unsigned parametersLength, const unsigned char* parameters);

    Database& database_;
    Firebird::ITransaction* handle_ = nullptr;
    // The parameter block of the last reservation, kept: an import starts one per batch.
    QString reservedTable_;
    int reservationTimeout_ = 0;
    bool reservationShared_ = false;
    QByteArray reservation_;
    static constexpr int kNoWait = -1;  // as a reservation's timeout
    void reserve(const QString& table, int lockTimeoutSeconds, bool shared);
    enum class Ending { Commit, CommitRetaining };
    void end(Ending ending);
};

}  // namespace fb
