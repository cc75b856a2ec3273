// Writes the fixtures with the module's own database layer.
#include "stored_entries.h"

#include "firebird/query.h"
#include "temp_database.h"

namespace testsupport {

// Stores fixture rows in EXTRATOS through one parameterised INSERT, executed once per entry.
// Session supplies the connection and an already started transaction, which spans all the rows.
// They become visible to other connections only with the commit at the end.
void insertEntries(const TempDatabase& db, const std::vector<StoredEntry>& entries) {
    Session session(db);
    fb::Query& query = session.query;
    query.setSql(
        {QStringLiteral(
             "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA, OBS)"),
         QStringLiteral("VALUES (:DATA, :AGO, :DOC, :HIST, :VALOR, :SIT, :LOC, :AG, :CONTA, :OBS)")});
    // Every parameter is set again for each entry, so no value carries over from the row before. A
    // column added to the INSERT needs its line here and its field in StoredEntry.
    for (const StoredEntry& entry : entries) {
        query.setParam(QStringLiteral("DATA"), entry.data);
        query.setParam(QStringLiteral("AGO"), entry.ago);
        query.setParam(QStringLiteral("DOC"), entry.documento);
        query.setParam(QStringLiteral("HIST"), entry.historico);
        query.setParam(QStringLiteral("VALOR"), entry.valor);
        query.setParam(QStringLiteral("SIT"), entry.situacao);
        query.setParam(QStringLiteral("LOC"), entry.localizado);
        query.setParam(QStringLiteral("AG"), entry.ag);
        query.setParam(QStringLiteral("CONTA"), entry.conta);
        query.setParam(QStringLiteral("OBS"), entry.obs);
        query.execSql();
    }
    session.transaction.commit();
}

}  // namespace testsupport
