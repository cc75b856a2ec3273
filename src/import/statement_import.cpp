// The import core: duplicates, batches and what stays stored when a line fails. It knows no file
// format: a reader yields entries and the bank's balance lines.
#include "import/statement_import.h"

#include "errors/clerk_message.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/account_locks.h"
#include "import/bbt_reader.h"
#include "import/import_history.h"
#include "import/import_summary.h"
#include "import/ofx_fitid_register.h"
#include "import/statement_reader.h"
#include "platform/text_values.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QElapsedTimer>
#include <QHash>
#include <vector>

namespace importer {
namespace {

const QString kTable = QStringLiteral("EXTRATOS");
// Another import holds the reservation for one batch at a time; far longer means a stuck client.
// The turns per account wait as long: the transactions' lock timeout.
constexpr int kReservationWaitSeconds = 10;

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
        QStringList key{entry.ago, entry.documento, entry.historico, entry.situacao};
        for (QString& value : key) value = platform::withoutTrailingBlanks(value).toString();
        key << QString::number(entry.valor, 'g', 17);
        return ++runOf(entry).counts[key];
    }

private:
    struct Run {
        QDate date;
        QHash<QStringList, int> counts;
    };
    Run& runOf(const StatementEntry& entry) {
        Run& run = runs_[QStringList{platform::withoutTrailingBlanks(entry.ag).toString(),
                                     platform::withoutTrailingBlanks(entry.conta).toString()}];
        if (run.date != entry.data) {
            run.date = entry.data;
            run.counts.clear();
        }
        return run;
    }

    QHash<QStringList, Run> runs_;
};

// The lines since the last commit: their counts and inserts in one transaction holding their
// accounts' turns (or the table's reservation), and
// what they wrote, kept so that it can be written again when a later statement of the batch
// fails and its transaction is lost.
class Batch {
public:
    Batch(ImportTarget& target, const BatchLimits& limits)
        : target_(target), count_(target.insertQuery.database(), target.insertTransaction),
          fitids_(target.insertQuery.database(), target.insertTransaction), locks_(target.insertQuery.database()),
          limits_(limits) {
        count_.setSql(countSql());
    }
    ~Batch() { abandon(); }

    // Inserts the entry unless it is stored already; true when inserted (not yet committed). A
    // transaction whose bank id was imported before with its date, amount and situation is
    // stored, whatever its memo says now.
    // `before`: what earlier batches did, for the history's row of a commit within the batch.
    bool store(const StatementEntry& entry, const QString& sourceId, Occurrences& occurrences,
               const ImportResult& before) {
        before_ = &before;
        begin(entry);
        if (target_.history) target_.history->seen(entry);
        const FitidRegister::Identity identity = fitids_.identify(entry, sourceId);
        if (identity == FitidRegister::Identity::Reworded) {
            // Its entry is stored under the old words: no occurrence of the new ones.
            occurrences.seen(entry);
            return false;
        }
        return write({entry, identity == FitidRegister::Identity::New ? sourceId : QString(), occurrences.next(entry)});
    }

    void lineDone() {
        if (lines_++ == 0) started_.start();
    }
    bool full() const { return lines_ >= limits_.lines || (lines_ > 0 && started_.elapsed() >= limits_.milliseconds); }

    // Entries committed.
    // The history's row counts them with `before`, what earlier batches committed, and says `how`
    // the import stands.
    int commit(const ImportResult& before, QStringView how = outcome::kRunning) {
        before_ = &before;
        commitTransaction(how);
        const int committed = std::exchange(inserted_, 0) + std::exchange(committedEarly_, 0);
        written_.clear();
        lines_ = 0;
        return committed;
    }

    // After a failed statement: the batch's writes again, in a new transaction, committed.
    // Never throws; entries committed.
    int salvage(const ImportResult& before) noexcept {
        before_ = &before;
        const std::vector<Written> again = std::exchange(written_, {});
        try {
            rollback();
            inserted_ = 0;
            for (const Written& line : again) write(line);
            return commit(before, outcome::kFailed);
        } catch (const platform::AppError&) {
            return abandon();
        }
    }

    // Whatever is pending is lost; the reservation must not outlive the import. Entries committed
    // before the batch waited for a turn.
    int abandon() noexcept {
        written_.clear();
        inserted_ = 0;
        lines_ = 0;
        rollback();
        return std::exchange(committedEarly_, 0);
    }

    int ignoredFitids() const { return fitids_.ignored(); }
    const std::map<QString, StoredSpan>& storedByAccount() const { return committedSpans_; }

private:
    // A line that wrote something: its entry when missing, and the bank's id to remember.
    struct Written {
        StatementEntry entry;
        QString fitid;  // empty when nothing is remembered
        int occurrence;
    };

    // Where the database has a row per account to take turns on, the batch holds only its
    // accounts' rows; elsewhere it reserves the whole table.
    void begin(const StatementEntry& entry) {
        startTransaction();
        if (!locks_.present() || locks_.take(entry, !locks_.holdsAny())) return;
        // Another import has the account while this batch holds others: waiting now could leave
        // the two waiting on each other, so what the batch has is committed first.
        commitTransaction(outcome::kRunning);
        committedEarly_ += std::exchange(inserted_, 0);
        written_.clear();
        startTransaction();
        locks_.take(entry, true);
    }

    // The history's row counts what this batch committed with what earlier batches did.
    void commitTransaction(QStringView how) {
        if (target_.history && before_) {
            ImportResult counts = *before_;
            counts.stored += inserted_ + committedEarly_;
            if (target_.history->hasNews(counts, how)) {
                startTransaction();
                target_.history->beforeCommit(counts, how);
            }
        }
        if (target_.insertTransaction.active()) target_.insertTransaction.commit();
        for (const auto& [account, span] : std::exchange(pendingSpans_, {})) committedSpans_[account].merge(span);
        locks_.releaseAll();
    }

    void startTransaction() {
        if (target_.insertTransaction.active()) return;
        // Shared: an import on a database where the user has no right to the turns still
        // reserves the whole table, and each waits for the other.
        if (locks_.present()) target_.insertTransaction.startSharing(kTable, kReservationWaitSeconds);
        else target_.insertTransaction.startReserving(kTable, kReservationWaitSeconds);
    }

    bool write(const Written& line) {
        begin(line.entry);
        const bool stored = EntryExists(count_, line.entry, line.occurrence);
        if (!stored) {
            fb::Query& insert = target_.insertQuery;
            store::setStatement(insert, entryInsertSql(), entryBindings(line.entry));
            insert.execSql();
            if (target_.history) target_.history->stored(line.entry, line.occurrence);
            ++inserted_;
            pendingSpans_[store::accountKeyOf(line.entry.ag, line.entry.conta)].add(line.entry.data);
        }
        if (!line.fitid.isEmpty()) fitids_.remember(line.entry, line.fitid);
        if (!stored || !line.fitid.isEmpty()) written_.push_back(line);
        return !stored;
    }

    void rollback() noexcept {
        pendingSpans_.clear();
        try {
            if (target_.history) target_.history->rolledBack();
            count_.close();
            fitids_.close();
            target_.insertQuery.close();
            target_.insertTransaction.rollback();
        } catch (const platform::AppError&) {
            // The handle is released all the same; the server ends it with the connection.
        }
        // Only once the batch has ended: another import of its accounts counts what it left.
        locks_.releaseAll();
    }

    ImportTarget& target_;
    fb::Query count_;
    FitidRegister fitids_;
    AccountLocks locks_;
    const BatchLimits limits_;
    std::vector<Written> written_;
    int inserted_ = 0;
    int committedEarly_ = 0;  // of this batch, before it waited for another account's turn
    // What the open transaction inserted, and what earlier commits made lasting.
    std::map<QString, StoredSpan> pendingSpans_, committedSpans_;
    const ImportResult* before_ = nullptr;
    int lines_ = 0;
    QElapsedTimer started_;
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

    Batch batch(target, limits);
    Occurrences occurrences;
    BalanceCheck balances;
    for (int line = 1; line <= result.lines; ++line) {
        bool reading = true;
        try {
            if (progress.stopRequested && progress.stopRequested()) {
                result.stored += batch.commit(result, outcome::kStopped);
                result.stoppedAtLine = line;
                result.storedByAccount = batch.storedByAccount();
                return result;
            }
            if (progress.advanced) progress.advanced(line);
            const std::optional<StatementItem> item = reader.next();
            reading = false;
            if (!item) break;
            if (item->kind == StatementItem::Kind::Balance) {
                balances.addBalance(item->entry);
                ++result.balances;
            } else {
                balances.addEntry(item->entry);
                if (!batch.store(item->entry, item->sourceId, occurrences, result)) ++result.duplicates;
            }
            batch.lineDone();
            if (batch.full() || line == result.lines) {
                result.stored += batch.commit(result, line == result.lines ? outcome::kDone : outcome::kRunning);
                if (progress.betweenBatches) progress.betweenBatches();
            }
        } catch (const platform::AppError& error) {
            // A line the reader refused leaves the batch whole; a failed statement may have ended
            // its transaction, so the batch is stored again.
            int kept = 0;
            if (reading) {
                try {
                    kept = batch.commit(result, outcome::kFailed);
                } catch (const platform::AppError&) {
                    kept = batch.salvage(result);
                }
            } else if (const auto* database = dynamic_cast<const fb::Error*>(&error);
                       database && database->kind() == fb::ErrorKind::TimedOut) {
                // Storing the batch again would wait on the same server: it is not stored.
                kept = batch.abandon();
            } else {
                kept = batch.salvage(result);
            }
            result.stored += kept;
            const bool fileAtFault = reading || valueRefused(error);
            throw ImportLineError(QStringLiteral("%1: %2\n%3")
                                      .arg(reader.itemName(line), errors::clerkMessage(error),
                                           whatStayed(result.stored, fileAtFault, result.unit)),
                                  error.className());
        }
    }
    result.stored += batch.commit(result, outcome::kDone);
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
