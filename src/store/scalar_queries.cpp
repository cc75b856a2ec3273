// One connection per call, released on every path by scope.
#include "store/scalar_queries.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/formatting.h"

namespace store {
namespace {

template <class Read>
auto queryFirstValue(const fb::Database& source, const QString& statement, const QVariantList& parameters, Read read) {
    fb::Database database;
    database.setDatabaseName(source.databaseName());
    database.params() = source.params();
    database.connect();
    fb::Transaction transaction(database);
    fb::Query query(database, transaction);
    transaction.restart();
    query.close();
    query.setSql({statement});
    const QStringList names = query.paramNames();
    for (qsizetype i = 0; i < parameters.size() && i < names.size(); ++i) query.setParam(names[i], parameters[i]);
    query.open();
    const QString first = query.columnNames().value(0);
    return read(query.eof() ? fb::Field(QVariant(), first) : query.field(first));
}

}  // namespace

double QueryFloat(const fb::Database& database, const QString& statement, const QVariantList& parameters) {
    return queryFirstValue(database, statement, parameters, [](const fb::Field& field) { return field.asDouble(); });
}

QDateTime QueryDateTime(const fb::Database& database, const QString& statement, const QVariantList& parameters) {
    return queryFirstValue(database, statement, parameters, [](const fb::Field& field) { return field.asDateTime(); });
}

}  // namespace store
