// Writes the fixtures with the module's own database layer.
#include "statement_rows.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "stored_entries.h"
#include "temp_database.h"

namespace totalstest {

// Numbers the documents from 1 within each call, so two calls for the same database repeat the
// numbers. Histories are converted from UTF-8, which keeps accents such as the one in "Depósito"
// that the totals depend on.
void insertEntries(const testsupport::TempDatabase& db, const std::vector<Entry>& entries) {
    std::vector<testsupport::StoredEntry> stored;
    stored.reserve(entries.size());
    int document = 0;
    for (const Entry& entry : entries)
        stored.push_back({entry.day, QString::number(++document), QString::fromUtf8(entry.history), entry.value,
                          QString::fromLatin1(entry.situation), QStringLiteral("0000"), QString::fromUtf8(entry.ag),
                          QString::fromUtf8(entry.conta)});
    testsupport::insertEntries(db, stored);
}

// The column names do not tell which balance they hold: SALDO takes the blocked one and
// SALDO_ANTERIOR the released one. Swapping them would leave the total right and both parts wrong.
void insertBalance(const testsupport::TempDatabase& db, const BalanceRow& row) {
    testsupport::Session session(db);
    fb::Query& insert = session.query;
    insert.setSql({QStringLiteral("INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE)"),
                   QStringLiteral("VALUES (:AG, :CONTA, :SALDO, :ANTERIOR, :BASE)")});
    insert.setParam(QStringLiteral("AG"), QString::fromUtf8(row.ag));
    insert.setParam(QStringLiteral("CONTA"), QString::fromUtf8(row.conta));
    insert.setParam(QStringLiteral("SALDO"), row.blocked);
    insert.setParam(QStringLiteral("ANTERIOR"), row.released);
    insert.setParam(QStringLiteral("BASE"), row.baseDate);
    insert.execSql();
    // The code under test reads through other connections, which see the row only once it is
    // committed.
    session.transaction.commit();
}

}  // namespace totalstest
