// The import core: duplicates, batches and what stays stored when a line fails. It knows no file
// format: a reader yields entries and the bank's balance lines.
#include "import/statement_import.h"

#include "errors/clerk_message.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/account_locks.h"
#include "import/bbt_reader.h"
#include "import/entry_blocks.h"
#include "import/import_history.h"
#include "import/import_summary.h"
#include "import/ofx_fitid_register.h"
#include "import/statement_reader.h"
#include "platform/text_values.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <bit>
#include <exception>
#include <span>
#include <vector>

namespace importer {
namespace {

const QString kTable = QStringLiteral("EXTRATOS");
// Another import holds the reservation for one batch at a time; far longer means a stuck client.
// The turns per account wait as long: the transactions' lock timeout.
constexpr int kReservationWaitSeconds = 10;
// A batch's commit keeps its transaction, with the table's shared reservation, for the next one:
// one request where a commit and a start take two. Once this long it ends for real, so that an
// import reserving the whole table (a clerk without the right to the turns) waits at most about
// as long, and the server's oldest transaction moves on.
constexpr qint64 kRetainedMilliseconds = 1000;

// The duplicate count: the entry's identity in its account, with its amount.
const QStringList& countSql() {
    static const QStringList sql =
        QStringList{QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS"), QStringLiteral("WHERE")} +
        store::equalityCondition(store::entryIdentityColumns() +
                                 QStringList{QStringLiteral("AG"), QStringLiteral("CONTA"), QStringLiteral("VALOR")});
    return sql;
}

// The count and the insert take the same eight values under the same names.
store::SqlBindings entryBindings(const StatementEntry& entry) {
    return store::entryIdentityBindings({entry.data, entry.ago, entry.documento, entry.historico, entry.situacao}) +
           store::SqlBindings{{QStringLiteral("XVALOR"), entry.valor},
                              {QStringLiteral("XAG"), entry.ag},
                              {QStringLiteral("XCONTA"), entry.conta}};
}

// Which occurrence of an entry a line is, within its account's run of lines of one date. Each
// account keeps its own run, so lines of other accounts between them do not restart it; a run
// restarts when the account's date changes (a later date, or an earlier one where a joined or
// overlapping export begins). Only the current run of each account is kept.
class Occurrences {
public:
    // Follows the account's date for a line that counts no occurrence.
    void seen(const StatementEntry& entry) { runOf(entry); }
    int next(const StatementEntry& entry) {
        return ++runOf(entry).counts[{blankless(entry.ago), blankless(entry.documento), blankless(entry.historico),
                                      blankless(entry.situacao), std::bit_cast<quint64>(entry.valor)}];
    }

private:
    // Texts compare as the server compares them, without trailing blanks; an amount by its bits,
    // as exact as its text of 17 digits.
    struct Entry {
        QString ago, documento, historico, situacao;
        quint64 valor;
        bool operator==(const Entry&) const = default;
        friend size_t qHash(const Entry& e, size_t seed) {
            return qHashMulti(seed, e.ago, e.documento, e.historico, e.situacao, e.valor);
        }
    };
    struct Run {
        QDate date;
        QHash<Entry, int> counts;
    };
    // The text itself where it ends in no blank: most do, and nothing is copied.
    static QString blankless(const QString& text) {
        const QStringView kept = platform::withoutTrailingBlanks(text);
        return kept.size() == text.size() ? text : kept.toString();
    }
    Run& runOf(const StatementEntry& entry) {
        Run& run = runs_[{blankless(entry.ag), blankless(entry.conta)}];
        if (run.date != entry.data) {
            run.date = entry.data;
            run.counts.clear();
        }
        return run;
    }

    QHash<std::pair<QString, QString>, Run> runs_;
};

// A line of the batch: queued for the batch's round trip, or written, kept so that it can be
// written again when a later statement of the batch fails and its transaction is lost.
struct BatchLine {
    BlockLine values;  // its occurrence and the id to remember, once decided
    int line = 0;      // of the source, and its id there: to name it when the database refuses it
    QString sourceId;
    FitidRegister::Identity identity = FitidRegister::Identity::None;  // of its id, as far as known
    bool decided = false;
};

// A failure found while the batch was written: the line it names (0: the line being read) with its
// id in the source, the error, what the batch kept committed, and whether the reader refused the
// line.
struct LineFailure {
    int line = 0;
    QString sourceId;
    std::exception_ptr error;
    int kept = 0;
    bool readerRefused = false;
};

bool timedOut(const platform::AppError& error) {
    const auto* database = dynamic_cast<const fb::Error*>(&error);
    return database && database->kind() == fb::ErrorKind::TimedOut;
}

// The lines since the last commit: their counts and inserts in one transaction holding their
// accounts' turns (or the table's reservation). The lines wait in the batch and go to the
// server together, in one block, when the batch commits or must commit early; a block the server
// refuses is written again line by line, each with its own statements, to find the line at fault.
class Batch {
public:
    // `result`: what earlier batches did, for the history's row of a commit; the batch adds the
    // duplicates it finds.
    Batch(ImportTarget& target, const BatchLimits& limits, ImportResult& result)
        : target_(target), count_(target.insertQuery.database(), target.insertTransaction),
          fitids_(target.insertQuery.database(), target.insertTransaction),
          locks_(target.insertQuery.database(), target.insertTransaction),
          blocks_(target.insertQuery.database(), target.insertTransaction), limits_(limits), result_(result) {
        count_.setSql(countSql());
    }
    ~Batch() { abandon(); }

    // Queues the entry of `line`. What its bank id makes of it is asked with the batch's other ids
    // when the batch holds their accounts and its lines go to the server.
    void store(const StatementEntry& entry, const QString& sourceId, int line) {
        // The batch holds its first account from its first line; the others' turns are taken
        // together when its lines go to the server.
        if (!locks_.holdsAny()) begin(entry);
        if (target_.history) target_.history->seen(entry);
        pending_.push_back({{entry, 0, {}}, line, sourceId, fitids_.screen(entry, sourceId)});
    }

    void lineDone() {
        if (lines_++ == 0) started_.start();
    }
    bool full() const { return lines_ >= linesPerBatch_ || (lines_ > 0 && started_.elapsed() >= limits_.milliseconds); }

    // Writes the queued lines and commits: entries committed. The history's row says `how` the
    // import stands. A queued line the database refuses throws LineFailure.
    int commit(QStringView how = outcome::kRunning) {
        flush();
        commitTransaction(how);
        const int committed = std::exchange(inserted_, 0) + std::exchange(committedEarly_, 0);
        written_.clear();
        lines_ = 0;
        return committed;
    }

    // After `error` at the line being read, outside a write of the queued lines: the lines before
    // it stored and committed as far as they can be (a line the reader refused leaves the batch
    // whole; a failed statement may have ended its transaction, so the batch is written again),
    // or the failure of a queued line, found on the way, which came first.
    LineFailure failAt(std::exception_ptr error, bool readerRefused) noexcept {
        try {
            if (!readerRefused) std::rethrow_exception(error);
            try {
                return {0, {}, error, commit(outcome::kFailed), true};
            } catch (const platform::AppError&) {
                return {0, {}, error, salvage(), true};
            }
        } catch (const LineFailure& earlier) {
            return earlier;
        } catch (const platform::AppError& failed) {
            // Storing the batch again would wait on the same server: it is not stored.
            if (timedOut(failed)) return {0, {}, error, abandon()};
            try {
                rewrite();
                return {0, {}, error, commit(outcome::kFailed)};
            } catch (const LineFailure& earlier) {
                return earlier;
            } catch (...) {
                return {0, {}, error, abandon()};
            }
        } catch (...) {
            return {0, {}, error, abandon()};
        }
    }

    // Whatever is pending is lost; the reservation must not outlive the import. Entries committed
    // before the batch waited for a turn.
    int abandon() noexcept {
        written_.clear();
        pending_.clear();
        inserted_ = 0;
        lines_ = 0;
        rollback();
        return std::exchange(committedEarly_, 0);
    }

    int ignoredFitids() const { return fitids_.ignored(); }
    const std::map<QString, StoredSpan>& storedByAccount() const { return committedSpans_; }

private:
    // Where the database has a row per account to take turns on, the batch holds only its
    // accounts' rows; elsewhere it reserves the whole table.
    void begin(const StatementEntry& entry) {
        startTransaction();
        if (!locks_.present() || locks_.take(entry, !locks_.holdsAny())) return;
        // Another import has the account while this batch holds others: waiting now could leave
        // the two waiting on each other, so what the batch has is committed first.
        flush();
        commitTransaction(outcome::kRunning);
        committedEarly_ += std::exchange(inserted_, 0);
        written_.clear();
        startTransaction();
        locks_.take(entry, true);
    }

    // The queued lines in one round trip, once the batch holds all their accounts. Where another
    // import holds one, the lines before its first are stored and committed, and the batch waits
    // for that account alone.
    void flush() {
        std::vector<BatchLine> lines = std::exchange(pending_, {});
        std::span<BatchLine> rest(lines);
        while (!rest.empty()) {
            size_t held = 0;
            try {
                held = heldLines(rest);
            } catch (const platform::AppError& error) {
                throw failedAt(rest.front(), error);
            }
            send(rest.first(held));
            rest = rest.subspan(held);
            if (!rest.empty()) waitForTurn(rest.front());
        }
    }

    // How many of `lines`, from the first, are of accounts the batch holds once it has taken, in
    // one statement that does not wait, every turn of theirs that no other import holds.
    size_t heldLines(std::span<const BatchLine> lines) {
        if (!locks_.present()) return lines.size();
        QStringList keys;
        keys.reserve(qsizetype(lines.size()));
        for (const BatchLine& line : lines) keys << AccountLocks::keyOf(line.values.entry);
        const QSet<QString> busy = locks_.takeAll(keys);
        size_t held = 0;
        while (held < lines.size() && !busy.contains(keys[qsizetype(held)])) ++held;
        return held;
    }

    // Another import holds the account of `line` while the batch holds others: waiting now could
    // leave the two waiting on each other, so what the batch has is committed first.
    void waitForTurn(const BatchLine& line) {
        commitTransaction(outcome::kRunning);
        committedEarly_ += std::exchange(inserted_, 0);
        written_.clear();
        try {
            startTransaction();
            locks_.take(line.values.entry, true);
        } catch (const platform::AppError& error) {
            throw failedAt(line, error);
        }
    }

    // `line` failed with `error`, being handled: what the batch keeps is committed, unless storing
    // it again would wait on the same server.
    LineFailure failedAt(const BatchLine& line, const platform::AppError& error) noexcept {
        return {line.line, line.sourceId, std::current_exception(), timedOut(error) ? abandon() : salvage()};
    }

    // Lines whose accounts the batch holds, in one round trip, their ids in one before it.
    void send(std::span<BatchLine> queued) {
        if (queued.empty()) return;
        QElapsedTimer sent;
        sent.start();
        try {
            lookUpIds(queued);
        } catch (const platform::AppError& error) {
            if (timedOut(error))
                throw LineFailure{queued.front().line, queued.front().sourceId, std::current_exception(), abandon()};
            replay(queued);
            return;
        }
        std::vector<BatchLine> lines;
        lines.reserve(queued.size());
        for (BatchLine& line : queued)
            if (decide(line)) lines.push_back(std::move(line));
        if (lines.empty()) return;
        std::vector<BlockLine> values;
        values.reserve(lines.size());
        for (const BatchLine& line : lines) values.push_back(line.values);
        std::vector<bool> stored;
        try {
            stored = blocks_.store(values);
            // The batch holds its accounts while the server writes it: a slow server gets fewer
            // lines per batch, so that a batch still ends within the time limit.
            linesPerBatch_ = int(std::clamp<qint64>(
                qint64(queued.size()) * limits_.milliseconds / std::max<qint64>(sent.elapsed(), 1), 1, limits_.lines));
        } catch (const platform::AppError& error) {
            // Nothing of the batch is stored: it is named by its first line.
            if (timedOut(error))
                throw LineFailure{lines.front().line, lines.front().sourceId, std::current_exception(), abandon()};
            replay(lines);
            return;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            wrote(lines[i], stored[i]);
            if (!stored[i]) ++result_.duplicates;
        }
    }

    // The table's word on the ids the file left undecided, all in one lookup.
    void lookUpIds(std::span<BatchLine> lines) {
        std::vector<FitidRegister::Lookup> ids;
        for (const BatchLine& line : lines)
            if (line.identity == FitidRegister::Identity::Undecided)
                ids.push_back({&line.values.entry, &line.sourceId});
        if (ids.empty()) return;
        const std::vector<FitidRegister::Identity> found = fitids_.lookUp(ids);
        auto next = found.begin();
        for (BatchLine& line : lines)
            if (line.identity == FitidRegister::Identity::Undecided) line.identity = *next++;
    }

    // In file order: the line's occurrence and the id it leaves to the table; false for a
    // transaction stored already under other words (its bank id imported before with its date,
    // amount and situation, whatever its memo says now), which counts no occurrence of the new
    // ones.
    bool decide(BatchLine& line) {
        const StatementEntry& entry = line.values.entry;
        line.decided = true;
        if (line.identity == FitidRegister::Identity::Reworded) {
            occurrences_.seen(entry);
            ++result_.duplicates;
            return false;
        }
        line.values.occurrence = occurrences_.next(entry);
        if (line.identity == FitidRegister::Identity::New) line.values.fitid = line.sourceId;
        return true;
    }

    // The block or the ids' lookup failed, and the transaction with it: the batch again, each
    // queued line with its own statements, so that the line the database refuses is named and
    // the lines before it stay, as they would have, had each been written as it was read.
    void replay(std::span<BatchLine> lines) {
        try {
            rewrite();
        } catch (const platform::AppError& error) {
            throw failedAt(lines.front(), error);
        }
        for (BatchLine& line : lines) {
            bool stored = false;
            try {
                if (line.identity == FitidRegister::Identity::Undecided) {
                    begin(line.values.entry);
                    line.identity = fitids_.lookUp(line.values.entry, line.sourceId);
                }
                if (!line.decided && !decide(line)) continue;
                stored = write(line);
            } catch (const platform::AppError& error) {
                throw failedAt(line, error);
            }
            if (!stored) ++result_.duplicates;
        }
    }

    // The batch's writes again, in a new transaction, committed. Never throws; entries committed.
    int salvage() noexcept {
        try {
            rewrite();
            return commit(outcome::kFailed);
        } catch (...) {
            return abandon();
        }
    }

    // After a failed statement: the lines that wrote something, written again in a new
    // transaction; the queued ones still wait.
    void rewrite() {
        const std::vector<BatchLine> again = std::exchange(written_, {});
        std::vector<BatchLine> queued = std::exchange(pending_, {});
        rollback();
        inserted_ = 0;
        for (const BatchLine& line : again) write(line);
        pending_ = std::move(queued);
    }

    // The history's row counts what this batch committed with what earlier batches did.
    void commitTransaction(QStringView how) {
        if (target_.history) {
            ImportResult counts = result_;
            counts.stored += inserted_ + committedEarly_;
            if (target_.history->hasNews(counts, how)) {
                startTransaction();
                target_.history->beforeCommit(counts, how);
            }
        }
        fb::Transaction& transaction = target_.insertTransaction;
        if (transaction.active()) {
            if (how == outcome::kRunning && locks_.present() && begun_.elapsed() < kRetainedMilliseconds)
                transaction.commitRetaining();
            else transaction.commit();
        }
        for (const auto& [account, span] : std::exchange(pendingSpans_, {})) committedSpans_[account].merge(span);
        locks_.releaseAll();
    }

    void startTransaction() {
        if (target_.insertTransaction.active()) return;
        if (locks_.present()) startSharing();
        else target_.insertTransaction.startReserving(kTable, kReservationWaitSeconds);
        begun_.start();
    }

    // Shared: an import on a database where the user has no right to the turns still reserves the
    // whole table, and each waits for the other. The batch takes its turns in this transaction,
    // which never waits, so that a turn another import holds is refused at once; only such a
    // reservation is waited for, at most as long as before.
    void startSharing() {
        fb::Transaction& transaction = target_.insertTransaction;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                transaction.startSharingNoWait(kTable);
                return;
            } catch (const fb::Error& error) {
                if (error.kind() != fb::ErrorKind::Busy || waited.elapsed() >= kReservationWaitSeconds * 1000) throw;
            }
            transaction.startSharing(kTable, kReservationWaitSeconds);
            transaction.rollback();
        }
    }

    // One line with its own statements: the count, the insert when missing, the bank's id.
    // True when inserted (not yet committed).
    bool write(const BatchLine& line) {
        const BlockLine& values = line.values;
        begin(values.entry);
        const bool stored = EntryExists(count_, values.entry, values.occurrence);
        if (!stored) {
            fb::Query& insert = target_.insertQuery;
            store::setStatement(insert, entryInsertSql(), entryBindings(values.entry));
            insert.execSql();
        }
        if (!values.fitid.isEmpty()) fitids_.remember(values.entry, values.fitid);
        wrote(line, !stored);
        return !stored;
    }

    // What a written line leaves to the history, the counts and a later rewrite.
    void wrote(const BatchLine& line, bool stored) {
        const BlockLine& values = line.values;
        if (stored) {
            if (target_.history) target_.history->stored(values.entry, values.occurrence);
            ++inserted_;
            pendingSpans_[store::accountKeyOf(values.entry.ag, values.entry.conta)].add(values.entry.data);
        }
        if (stored || !values.fitid.isEmpty()) written_.push_back(line);
    }

    void rollback() noexcept {
        pendingSpans_.clear();
        try {
            if (target_.history) target_.history->rolledBack();
            count_.close();
            fitids_.close();
            blocks_.close();
            target_.insertQuery.close();
            target_.insertTransaction.rollback();
        } catch (const platform::AppError&) {
            // The handle is released all the same; the server ends it with the connection.
        }
        // Only once the batch has ended: another import of its accounts counts what it left.
        locks_.releaseAll();
    }

    ImportTarget& target_;
    Occurrences occurrences_;
    fb::Query count_;
    FitidRegister fitids_;
    AccountLocks locks_;
    EntryBlocks blocks_;
    const BatchLimits limits_;
    ImportResult& result_;
    std::vector<BatchLine> pending_;  // read, not yet sent
    std::vector<BatchLine> written_;
    int inserted_ = 0;
    int committedEarly_ = 0;  // of this batch, before it waited for another account's turn
    // What the open transaction inserted, and what earlier commits made lasting.
    std::map<QString, StoredSpan> pendingSpans_, committedSpans_;
    int lines_ = 0;
    int linesPerBatch_ = limits_.lines;
    QElapsedTimer started_;
    QElapsedTimer begun_;  // the transaction's last real start
};

// Only the line's own content is the clerk's to correct: a line the reader refused, or a value the
// database cannot hold. A lost or missing connection, a missing column or right, a busy table are
// not mended by editing the file.
bool valueRefused(const platform::AppError& error) {
    const auto* database = dynamic_cast<const fb::Error*>(&error);
    return database && database->kind() == fb::ErrorKind::RefusedValue;
}

}  // namespace

const QStringList& entryInsertSql() {
    static const QStringList sql{
        QStringLiteral(
            "INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "),
        QStringLiteral("VALUES(:XDATA, :XAGO, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO, '%1', :XAG, :XCONTA)")
            .arg(store::located::kNo)};
    return sql;
}

bool EntryExists(fb::Query& query, const StatementEntry& entry, int occurrence) {
    return store::readStatement(query, countSql(), entryBindings(entry), [](fb::Query& count) {
               return count.field(QStringLiteral("QTD")).asInteger();
           }) >= occurrence;
}

ImportResult importStatement(StatementReader& reader, ImportTarget& target, const ImportProgress& progress,
                             const BatchLimits& limits) {
    ImportResult result;
    result.sourceName = reader.sourceName();
    result.lines = reader.lineCount();
    result.unit = reader.unit();
    if (progress.started) progress.started(result.lines);

    Batch batch(target, limits, result);
    BalanceCheck balances;
    // Names the line, says what stayed stored and keeps the cause's kind.
    const auto failed = [&](const LineFailure& failure, int line) {
        result.stored += failure.kept;
        try {
            std::rethrow_exception(failure.error);
        } catch (const platform::AppError& error) {
            const bool fileAtFault = failure.readerRefused || valueRefused(error);
            throw ImportLineError(
                QStringLiteral("%1: %2\n%3")
                    .arg(failure.line > 0 ? reader.itemName(failure.line, failure.sourceId) : reader.itemName(line),
                         errors::clerkMessage(error), whatStayed(result.stored, fileAtFault, result.unit)),
                error.className());
        }
    };
    for (int line = 1; line <= result.lines; ++line) {
        bool reading = true;
        try {
            if (progress.stopRequested && progress.stopRequested()) {
                result.stored += batch.commit(outcome::kStopped);
                result.stoppedAtLine = line;
                result.storedByAccount = batch.storedByAccount();
                return result;
            }
            if (progress.advanced) progress.advanced(line);
            const std::optional<StatementItem> item = reader.next();
            reading = false;
            if (!item) {
                result.stored += batch.commit(outcome::kDone);
                break;
            }
            if (item->kind == StatementItem::Kind::Balance) {
                balances.addBalance(item->entry);
                ++result.balances;
            } else {
                balances.addEntry(item->entry);
                batch.store(item->entry, item->sourceId, line);
            }
            batch.lineDone();
            if (batch.full() || line == result.lines) {
                result.stored += batch.commit(line == result.lines ? outcome::kDone : outcome::kRunning);
                if (progress.betweenBatches) progress.betweenBatches();
            }
        } catch (const LineFailure& failure) {
            failed(failure, line);
        } catch (const platform::AppError&) {
            failed(batch.failAt(std::current_exception(), reading), line);
        }
    }
    result.stored += batch.commit(outcome::kDone);
    result.balanceChecks = balances.results();
    result.ignoredFitids = batch.ignoredFitids();
    result.storedByAccount = batch.storedByAccount();
    return result;
}

ImportResult importStatementFile(const QString& path, ImportTarget& target, const ImportProgress& progress,
                                 const BatchLimits& limits) {
    BbtReader reader(path);
    return importStatement(reader, target, progress, limits);
}

}  // namespace importer
