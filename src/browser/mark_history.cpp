// Reads EXTRATO_MARCACOES by the entry's identity in its account, narrowed to the entry's
// RDB$DB_KEY when it has a twin.
#include "browser/mark_history.h"

#include "firebird/query.h"
#include "platform/formatting.h"
#include "store/statement_sql.h"

namespace browser {
namespace {

// Finds the recorded changes of one entry and words a change for display. The condition's text and
// its values come from two paired helpers, so that the twin count on EXTRATOS and the query on the
// history select by the same rule; a parameter added to one helper needs its value in the other.
// The count runs before the changes are read, both on the caller's query.
store::SqlBindings identityBindings(const EntryKey& key) {
    return store::entryIdentityBindings(key.identity) + store::SqlBindings{{QStringLiteral("XCONTA"), key.accountKey}};
}

QStringList identityWhere() {
    return QStringList{QStringLiteral("WHERE")} + store::entryIdentityCondition() +
           QStringList{QStringLiteral("AND ") + store::accountCondition()};
}

bool hasTwin(fb::Query& general, const EntryKey& key) {
    return store::readFresh(
        general, QStringList{QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS")} + identityWhere(),
        identityBindings(key), [](fb::Query& count) { return count.field(QStringLiteral("QTD")).asInteger() > 1; });
}

}  // namespace

std::vector<MarkChange> markChanges(fb::Query& general, const EntryKey& key) {
    // An entry without a date gets an empty history, and no query runs.
    if (key.identity.data.isNull()) return {};
    QStringList sql = QStringList{QStringLiteral("SELECT MOMENTO, USUARIO, ENDERECO, LOCALIZADO_ANTES, LOCALIZADO,"),
                                  QStringLiteral("  OBS_ANTES, OBS FROM EXTRATO_MARCACOES")} +
                      identityWhere();
    store::SqlBindings bindings = identityBindings(key);
    // The null test comes first, so the count runs only when there is a key to narrow by.
    if (!key.dbKey.isNull() && hasTwin(general, key)) {
        // CHAR_TO_UUID turns a 36-character text into 16 bytes, of which the first 8 are compared
        // with the recorded key; the binary key can so travel as a text parameter.
        sql << QStringLiteral("AND (DB_KEY = SUBSTRING(CHAR_TO_UUID(:XDBKEY) FROM 1 FOR 8))");
        bindings.append({QStringLiteral("XDBKEY"), dbKeyParameter(key)});
    }
    // The order is part of the result's contract: offerMarkHistory takes the last element as the
    // newest change.
    sql << QStringLiteral("ORDER BY ID");
    return store::readFresh(general, sql, bindings, [](fb::Query& rows) {
        std::vector<MarkChange> changes;
        for (; !rows.eof(); rows.next()) {
            const auto text = [&rows](const char* column) {
                return rows.field(QString::fromLatin1(column)).asString();
            };
            // The server gives the address with the client's port, which says nothing to a clerk.
            changes.push_back({rows.field(QStringLiteral("MOMENTO")).asDateTime(),
                               text("USUARIO").trimmed(),
                               text("ENDERECO").section(u'/', 0, 0),
                               {text("LOCALIZADO_ANTES"), text("OBS_ANTES")},
                               {text("LOCALIZADO"), text("OBS")}});
        }
        return changes;
    });
}

QString markChangeText(const MarkChange& change) {
    QString what = QStringLiteral("Observação alterada");
    // A changed mark wins over a changed note: from empty to SIM reads "Marcado como SIM" even
    // when the note changed with it.
    if (change.before.located != change.after.located)
        what = change.after.located.isEmpty() ? QStringLiteral("Marca apagada")
                                              : QStringLiteral("Marcado como %1").arg(change.after.located);
    return QStringLiteral("%1 por %2 em %3 %4")
        .arg(what, change.user, platform::formatShortDate(change.moment.date()),
             change.moment.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace browser
