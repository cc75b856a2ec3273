// A turn is two writes of the account's row. First, once per import and account, the importer's
// name, station and start in a transaction of its own, committed: what a waiting import reads to
// say who holds the account. Then, for each batch, the row again (unchanged) in the batch's own
// transaction, which holds it until the batch commits; one more transaction only where the batch
// waits for its first account. The batch's first account is taken at its first line, the others
// together in one block when its lines go to the server. The batch is read committed, so its
// duplicate counts see everything the previous holder stored; an import that waited for the row
// meets it committed, which fails at once, and takes it again.
#include "import/account_locks.h"

#include "firebird/error.h"
#include "import/statement_entry.h"
#include "platform/formatting.h"
#include "platform/text_values.h"
#include "store/history_tables.h"
#include "store/statement_sql.h"

#include <QElapsedTimer>
#include <algorithm>
#include <bit>
#include <ibase.h>

namespace importer {
namespace {

const QString kTable = QStringLiteral("EXTRATO_IMPORTACAO_TRAVAS");
constexpr qsizetype kKeyWidth = 80;  // CHAVE
// A write that waited for another's committed claim fails at once and is tried again; the server
// reports the end of the whole wait in the same words, so the time tells them apart. The server
// counts its lock timeout in whole seconds and ends a wait of N seconds up to one early.
constexpr qint64 kWaitMilliseconds = (fb::Transaction::kLockTimeoutSeconds - 1) * 1000;
static_assert(kWaitMilliseconds > 0);

// Another's lock, a deadlock between two imports, or a row another transaction changed.
bool heldByAnother(const fb::Error& error) {
    return error.kind() == fb::ErrorKind::Busy || error.kind() == fb::ErrorKind::ConcurrentChange ||
           error.hasCode(isc_unique_key_violation);
}

// Runs `write` in a fresh read-committed transaction of `transaction` until it goes through:
// true. Without `mayWait` the transaction does not wait, and a lock held by another gives false at
// once; else past the lock timeout `onBusy` is called.
template <class Write, class Busy>
bool retried(fb::Transaction& transaction, bool mayWait, const Write& write, const Busy& onBusy) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (mayWait) transaction.startReadCommitted();
        else transaction.startReadCommittedNoWait();
        try {
            write();
            return true;
        } catch (const fb::Error& error) {
            // The failed statement ended the transaction.
            transaction.forget();
            if (!heldByAnother(error)) throw;
            if (!mayWait) return false;
            if (waited.elapsed() >= kWaitMilliseconds) onBusy();
        }
    }
}

// Holds the account's row until the transaction ends.
const QStringList& updateSql() {
    static const QStringList sql{
        QStringLiteral("UPDATE EXTRATO_IMPORTACAO_TRAVAS SET CONEXAO = CONEXAO WHERE CHAVE = :XCHAVE")};
    return sql;
}

// The most turns one block takes; more are taken in several.
constexpr int kMaxBlockKeys = 64;

// `size` keys, each updated in a block of its own that catches another's lock, so that a turn held
// elsewhere leaves the others taken. The answer has a character per place: '1' taken, '0' held by
// another, '-' an empty place.
QStringList blockSql(int size) {
    QStringList parameters;
    QStringList calls;
    for (int i = 0; i < size; ++i) {
        parameters << QStringLiteral("K%1 TYPE OF COLUMN EXTRATO_IMPORTACAO_TRAVAS.CHAVE = :XK%1").arg(i);
        calls << QStringLiteral("TOMA(K%1)").arg(i);
    }
    return {
        QStringLiteral("EXECUTE BLOCK (%1)").arg(parameters.join(QStringLiteral(", "))),
        QStringLiteral("RETURNS (TOMADAS VARCHAR(%1)) AS").arg(size),
        QStringLiteral("DECLARE FUNCTION TOMA(K TYPE OF COLUMN EXTRATO_IMPORTACAO_TRAVAS.CHAVE) RETURNS CHAR(1) AS"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  IF (K IS NULL) THEN RETURN '-';"),
        QStringLiteral("  UPDATE EXTRATO_IMPORTACAO_TRAVAS SET CONEXAO = CONEXAO WHERE CHAVE = :\"K\";"),
        QStringLiteral("  RETURN '1';"),
        QStringLiteral("  WHEN GDSCODE lock_conflict, GDSCODE update_conflict, GDSCODE deadlock DO RETURN '0';"),
        QStringLiteral("END"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  TOMADAS = %1;").arg(calls.join(QStringLiteral(" || "))),
        QStringLiteral("  SUSPEND;"),
        QStringLiteral("END")};
}

}  // namespace

AccountLocks::AccountLocks(fb::Database& database, fb::Transaction& holder)
    : database_(database), holder_(holder), update_(database, holder), waited_(database),
      waitedUpdate_(database, waited_) {}

QString AccountLocks::keyOf(const StatementEntry& entry) {
    return platform::withoutTrailingBlanks(entry.ag).toString() + QStringLiteral(" - ") +
           platform::withoutTrailingBlanks(entry.conta).toString();
}

bool AccountLocks::present() {
    if (!present_) {
        fb::Transaction probe(database_);
        probe.start();
        fb::Query query(database_, probe);
        const bool table = store::readStatement(
            query, {QStringLiteral("SELECT COUNT(*) AS QTD FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :XTABELA")},
            {{QStringLiteral("XTABELA"), kTable}},
            [](fb::Query& row) { return row.field(QStringLiteral("QTD")).asInteger() > 0; });
        present_ = table && store::mayUse(query, "EXTRATO_IMPORTACAO_TRAVAS", 'S') &&
                   store::mayUse(query, "EXTRATO_IMPORTACAO_TRAVAS", 'I') &&
                   store::mayUse(query, "EXTRATO_IMPORTACAO_TRAVAS", 'U');
        probe.rollback();
    }
    return *present_;
}

bool AccountLocks::take(const StatementEntry& entry, bool mayWait) {
    const QString key = keyOf(entry);
    // A key wider than the column is an account the duplicate count refuses next, naming it.
    if (key.size() > kKeyWidth) return true;
    if (held_.contains(key)) return true;
    if (!claimed_.contains(key) && !claim(key, mayWait)) return false;
    if (!holder_.active()) holder_.startReadCommittedNoWait();
    store::setStatement(update_, updateSql(), {{QStringLiteral("XCHAVE"), key}});
    if (update_.execSqlUnlessLocked()) {
        held_.insert(key);
        return true;
    }
    if (!mayWait) return false;
    waitFor(key);
    held_.insert(key);
    return true;
}

QSet<QString> AccountLocks::takeAll(const QStringList& keys) {
    QSet<QString> busy;
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& key : keys) {
        // A key wider than the column is an account the duplicate count refuses, naming it.
        if (key.size() > kKeyWidth || held_.contains(key) || seen.contains(key)) continue;
        seen.insert(key);
        if (!claimed_.contains(key) && !claim(key, false)) busy.insert(key);
        else wanted << key;
    }
    while (!wanted.isEmpty()) {
        const QStringList part = wanted.mid(0, kMaxBlockKeys);
        wanted.remove(0, part.size());
        const int places = int(std::bit_ceil(unsigned(part.size())));
        fb::Query& block = blockFor(places);
        for (int i = 0; i < places; ++i) block.setParamAt(i, i < part.size() ? QVariant(part[i]) : QVariant());
        if (!holder_.active()) holder_.startReadCommittedNoWait();
        // Its one row without a cursor: one request to the server.
        block.openRow();
        const QString answer = block.field(QStringLiteral("TOMADAS")).asString();
        block.close();
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (i < answer.size() && answer[i] == u'1') held_.insert(part[i]);
            else busy.insert(part[i]);
        }
    }
    return busy;
}

fb::Query& AccountLocks::blockFor(int size) {
    std::unique_ptr<fb::Query>& block = blocks_[size];
    if (!block) {
        block = std::make_unique<fb::Query>(database_, holder_);
        block->setSql(blockSql(size));
    }
    return *block;
}

bool AccountLocks::holdsAny() const { return !held_.isEmpty(); }

void AccountLocks::releaseAll() noexcept {
    for (auto& [size, block] : blocks_) block->close();
    update_.close();
    waitedUpdate_.close();
    waited_.forget();
    held_.clear();
}

// Another import holds the account and this batch holds no other turn yet: waiting for it alone
// cannot leave two imports waiting on each other.
void AccountLocks::waitFor(const QString& key) {
    retried(
        waited_, true,
        [&] {
            store::setStatement(waitedUpdate_, updateSql(), {{QStringLiteral("XCHAVE"), key}});
            waitedUpdate_.execSql();
        },
        [&] { busy(key); });
}

bool AccountLocks::claim(const QString& key, bool mayWait) {
    fb::Transaction own(database_);
    fb::Query query(database_, own);
    const bool claimed = retried(
        own, mayWait,
        [&] {
            store::setStatement(
                query,
                {QStringLiteral(
                     "UPDATE OR INSERT INTO EXTRATO_IMPORTACAO_TRAVAS (CHAVE, CONEXAO, USUARIO, ESTACAO, DESDE)"),
                 QStringLiteral("VALUES (:XCHAVE, CURRENT_CONNECTION, CURRENT_USER,"),
                 QStringLiteral("  (SELECT COALESCE(MON$REMOTE_HOST, MON$REMOTE_ADDRESS) FROM MON$ATTACHMENTS"),
                 QStringLiteral("   WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION), CURRENT_TIMESTAMP)"),
                 QStringLiteral("MATCHING (CHAVE)")},
                {{QStringLiteral("XCHAVE"), key}});
            query.execSql();
            own.commit();
        },
        [&] { busy(key); });
    if (claimed) claimed_.insert(key);
    return claimed;
}

void AccountLocks::busy(const QString& key) {
    fb::Transaction reading(database_);
    reading.startReadCommitted();
    fb::Query query(database_, reading);
    const QString holder = store::readStatement(
        query,
        {QStringLiteral(
             "SELECT USUARIO, ESTACAO, DESDE, CASE WHEN CONEXAO = CURRENT_CONNECTION THEN 1 ELSE 0 END AS MINHA"),
         QStringLiteral("FROM EXTRATO_IMPORTACAO_TRAVAS WHERE CHAVE = :XCHAVE")},
        {{QStringLiteral("XCHAVE"), key}}, [](fb::Query& row) -> QString {
            // Two imports that claimed it in the same instant: the row names this one.
            if (!row.first() || row.field(QStringLiteral("MINHA")).asInteger() == 1 ||
                row.field(QStringLiteral("USUARIO")).isNull())
                return QStringLiteral("outro usuário");
            const QString user = row.field(QStringLiteral("USUARIO")).asString().trimmed();
            const QString station = row.field(QStringLiteral("ESTACAO")).isNull()
                                        ? QString()
                                        : row.field(QStringLiteral("ESTACAO")).asString().trimmed();
            QString who = station.isEmpty() ? user : QStringLiteral("%1 (estação %2)").arg(user, station);
            if (!row.field(QStringLiteral("DESDE")).isNull()) {
                const QDateTime since = row.field(QStringLiteral("DESDE")).asDateTime();
                who += QStringLiteral(" desde %1 às %2")
                           .arg(platform::formatShortDate(since.date()),
                                since.time().toString(QStringLiteral("HH:mm:ss")));
            }
            return who;
        });
    reading.rollback();
    throw AccountBusy(
        QStringLiteral("A conta %1 está sendo importada por %2. Tente novamente em instantes.").arg(key, holder));
}

}  // namespace importer
