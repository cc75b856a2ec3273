// Transactions with the server's default isolation (snapshot) and a bounded wait for locks;
// ending one closes the queries that read through it, since their cursors end with it.
#include "firebird/transaction.h"

#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/watchdog_p.h"

#include <algorithm>

namespace fb {

using namespace client;

// Runs one server transaction at a time for a database, registering with it for the object's whole
// life. The start methods differ only in the parameter block they hand to begin(), which refuses a
// second start while a handle is held. A non-null handle_ is what makes the transaction active.
// Both commits go through end(), and the database is told before a commit or rollback reaches the
// server. A failed commit falls back to a rollback, as does destroying an active transaction.
Transaction::Transaction(Database& database) : database_(database) { database_.attach(this); }

// Rolls back first, while the database still knows this transaction, and only then unregisters.
Transaction::~Transaction() {
    forget();
    database_.detach(this);
}

namespace {

enum class Isolation { Snapshot, ReadCommitted };

// Snapshot (or read committed, reading the last committed versions without waiting), read-write,
// waiting at most `lockTimeoutSeconds` for another's lock (snapshot reads never wait); with
// `reservedTable` (already in the attachment's character set) protected for its writes, or
// shared with the other writers that do not protect it.
QByteArray parameterBlock(int lockTimeoutSeconds, Isolation isolation = Isolation::Snapshot,
                          const QByteArray& reservedTable = {}, bool shared = false, bool wait = true) {
    Status status;
    Owned<Firebird::IXpbBuilder> tpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0));
    if (isolation == Isolation::ReadCommitted) {
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
    } else {
        tpb->insertTag(&status, isc_tpb_concurrency);
    }
    tpb->insertTag(&status, isc_tpb_write);
    if (wait) {
        tpb->insertTag(&status, isc_tpb_wait);
        // The timeout qualifies the wait tag, so it is written only in this branch.
        tpb->insertInt(&status, isc_tpb_lock_timeout, lockTimeoutSeconds);
    } else {
        tpb->insertTag(&status, isc_tpb_nowait);
    }
    if (!reservedTable.isEmpty()) {
        tpb->insertString(&status, isc_tpb_lock_write, reservedTable.constData());
        // The sharing mode belongs to the table reservation just written and has to follow it
        // directly.
        tpb->insertTag(&status, shared ? isc_tpb_shared : isc_tpb_protected);
    }
    // Copies the bytes out, since the builder and its buffer go away on return.
    return QByteArray(reinterpret_cast<const char*>(tpb->getBuffer(&status)), tpb->getBufferLength(&status));
}

}  // namespace

void Transaction::start() {
    // Built on the first call and reused by later ones, as nothing in it depends on the
    // transaction or the database.
    static const QByteArray parameters = parameterBlock(kLockTimeoutSeconds);
    begin(unsigned(parameters.size()), reinterpret_cast<const unsigned char*>(parameters.constData()));
}

void Transaction::startReadCommitted() {
    static const QByteArray parameters = parameterBlock(kLockTimeoutSeconds, Isolation::ReadCommitted);
    begin(unsigned(parameters.size()), reinterpret_cast<const unsigned char*>(parameters.constData()));
}

void Transaction::startReadCommittedNoWait() {
    // The 0 is never sent: without waiting, no lock timeout is written.
    static const QByteArray parameters = parameterBlock(0, Isolation::ReadCommitted, {}, false, false);
    begin(unsigned(parameters.size()), reinterpret_cast<const unsigned char*>(parameters.constData()));
}

// Protected reservation under snapshot isolation; startSharing() pairs the shared one with read
// committed.
void Transaction::startReserving(const QString& table, int lockTimeoutSeconds) {
    reserve(table, lockTimeoutSeconds, false);
}

void Transaction::startSharing(const QString& table, int lockTimeoutSeconds) {
    reserve(table, lockTimeoutSeconds, true);
}

void Transaction::startSharingNoWait(const QString& table) { reserve(table, kNoWait, true); }

// Keeps the last parameter block and rebuilds it only when the table, timeout or mode differs, so
// repeated starts on one table skip the encoding. A new argument that affects the block must join
// this comparison, or a stale block would be sent.
void Transaction::reserve(const QString& table, int lockTimeoutSeconds, bool shared) {
    if (reservation_.isEmpty() || table != reservedTable_ || lockTimeoutSeconds != reservationTimeout_ ||
        shared != reservationShared_) {
        // kNoWait is recognised by the last argument; a negative timeout is raised to 0 before it
        // gets into the block.
        reservation_ =
            parameterBlock(std::max(lockTimeoutSeconds, 0), shared ? Isolation::ReadCommitted : Isolation::Snapshot,
                           database_.codec().encode(table), shared, lockTimeoutSeconds != kNoWait);
        reservedTable_ = table;
        reservationTimeout_ = lockTimeoutSeconds;
        reservationShared_ = shared;
    }
    begin(unsigned(reservation_.size()), reinterpret_cast<const unsigned char*>(reservation_.constData()));
}

void Transaction::begin(unsigned parametersLength, const unsigned char* parameters) {
    if (active()) throw Error(Fault::TransactionActive);
    if (!database_.connected()) throw Error(Fault::NotConnected);
    // Assigned only once the server has answered, so a start that throws leaves the transaction
    // inactive.
    handle_ = watched(database_, WatchedWork::Statement, [&] {
        Status status;
        return database_.attachment()->startTransaction(&status, parametersLength, parameters);
    });
}

void Transaction::commit() { end(Ending::Commit); }

void Transaction::commitRetaining() { end(Ending::CommitRetaining); }

void Transaction::end(Ending ending) {
    if (!active()) throw Error(Fault::TransactionNotActive);
    // Must come before the commit, while the cursors of the queries reading through this
    // transaction still exist.
    database_.transactionEnding(this);
    try {
        watched(database_, WatchedWork::Commit, [this, ending] {
            Status status;
            if (ending == Ending::CommitRetaining) {
                handle_->commitRetaining(&status);
                // Retaining keeps handle_, so the transaction stays active and can go on without a
                // new start.
                return;
            }
            handle_->commit(&status);
            // Reached only after a successful commit, which frees the interface itself. If the
            // commit throws, handle_ is still set and forget() can roll back.
            handle_ = nullptr;
        });
    } catch (const Error&) {
        // Rolls back without throwing, so the caller gets the commit's own error. The database is
        // then told of the ending a second time.
        forget();
        throw;
    }
}

// Does nothing when inactive, which lets restart() and forget() call it in either state.
void Transaction::rollback() {
    if (!active()) return;
    database_.transactionEnding(this);
    // Clearing handle_ first makes the transaction inactive even if the rollback fails; the local
    // reference then releases the handle. After a success it gives the handle up, as the server
    // call has freed it.
    Ref<Firebird::ITransaction> handle(std::exchange(handle_, nullptr));
    watched(database_, WatchedWork::Statement, [&] {
        Status status;
        handle->rollback(&status);
        handle.release();
    });
}

bool Transaction::active() const { return handle_ != nullptr; }

// Begins again with the default snapshot parameters, whichever start method was used before. If
// the rollback throws, nothing is started.
void Transaction::restart() {
    rollback();
    start();
}

Firebird::ITransaction* Transaction::handle() const { return handle_; }

// Swallows every error because it runs in the destructor and while end() is handling a failed
// commit.
void Transaction::forget() noexcept {
    try {
        rollback();
    } catch (...) {
        // The handle is released either way; the server ends what is left with the attachment.
    }
}

}  // namespace fb
