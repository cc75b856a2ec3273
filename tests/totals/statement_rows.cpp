// Writes the fixtures with the module's own database layer.
#include "statement_rows.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "temp_database.h"

namespace totalstest {

void insertEntries(const testsupport::TempDatabase& db, const std::vector<Entry>& entries) {
    testsupport::Session session(db);
    fb::Query& insert = session.query;
    insert.setSql({QStringLiteral("INSERT INTO EXTRATOS"),
                   QStringLiteral("(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)"),
                   QStringLiteral("VALUES (:D, '0000', :DOC, :H, :V, :S, 'NÃO', :AG, :CONTA)")});
    int document = 0;
    for (const Entry& entry : entries) {
        insert.setParam(QStringLiteral("D"), entry.day);
        insert.setParam(QStringLiteral("DOC"), QString::number(++document));
        insert.setParam(QStringLiteral("H"), QString::fromUtf8(entry.history));
        insert.setParam(QStringLiteral("V"), entry.value);
        insert.setParam(QStringLiteral("S"), QString::fromLatin1(entry.situation));
        insert.setParam(QStringLiteral("AG"), QString::fromUtf8(entry.ag));
        insert.setParam(QStringLiteral("CONTA"), QString::fromUtf8(entry.conta));
        insert.execSql();
    }
    session.transaction.commit();
}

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
    session.transaction.commit();
}

void grantToPublic(const testsupport::TempDatabase& db) {
    db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON EXTRATOS TO PUBLIC"));
    db.exec(QStringLiteral("GRANT SELECT ON EXTRATO_SALDOS TO PUBLIC"));
}

}  // namespace totalstest
