// One connection per call, released on every path by scope.
#include "store/scalar_queries.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/formatting.h"
#include "store/statement_sql.h"

namespace store {
namespace {

// Runs one statement on a new connection opened with the source's name and parameters, and passes
// the first column to read, which chooses the result type. The locals are destroyed in reverse
// order, so the query and the transaction go before the connection they use.
template <class Read>
auto queryFirstValue(const fb::Database& source, const QString& statement, const QVariantList& parameters, Read read) {
    fb::Database database;
    database.setDatabaseName(source.databaseName());
    database.params() = source.params();
    database.connect();
    fb::Transaction transaction(database);
    fb::Query query(database, transaction);
    // The text must be set before paramNames is asked, because the names come from it.
    query.setSql({statement});
    // The values go to the statement's parameters in their order of appearance.
    const QStringList names = query.paramNames();
    SqlBindings bindings;
    // The shorter list ends the pairing: three values for two names bind the first two.
    for (qsizetype i = 0; i < parameters.size() && i < names.size(); ++i) bindings.append({names[i], parameters[i]});
    return readFresh(query, {statement}, bindings, [&](fb::Query& result) {
        const QString first = result.columnNames().value(0);
        // Without a row, a null field stands in, so read treats an empty result like a null
        // column.
        return read(result.eof() ? fb::Field(QVariant(), first) : result.field(first));
    });
}

}  // namespace

double QueryFloat(const fb::Database& database, const QString& statement, const QVariantList& parameters) {
    return queryFirstValue(database, statement, parameters, [](const fb::Field& field) { return field.asDouble(); });
}

QDateTime QueryDateTime(const fb::Database& database, const QString& statement, const QVariantList& parameters) {
    return queryFirstValue(database, statement, parameters, [](const fb::Field& field) { return field.asDateTime(); });
}

}  // namespace store
