// Values are bound, never pasted: account keys, histories and notes may hold apostrophes.
#include "store/statement_sql.h"

#include "firebird/query.h"
#include "firebird/transaction.h"

namespace store {
namespace {

// Condition and bindings both take their names from here, so DATA becomes XDATA in the SQL text
// and in the bound value alike.
QString parameterOf(const QString& column) { return u'X' + column; }

}  // namespace

QStringList equalityCondition(const QStringList& columns) {
    QStringList lines;
    for (const QString& column : columns) {
        // Only between conditions: one column gives a single line, an empty list none.
        if (!lines.isEmpty()) lines << QStringLiteral("AND");
        lines << QStringLiteral("(%1 =:%2)").arg(column, parameterOf(column));
    }
    return lines;
}

QStringList entryIdentityColumns() {
    QStringList columns;
    for (const char* column : kEntryIdentityColumns) columns << QString::fromLatin1(column);
    return columns;
}

QStringList entryIdentityCondition() { return equalityCondition(entryIdentityColumns()); }

SqlBindings entryIdentityBindings(const EntryIdentity& identity) {
    // Paired with the columns by position alone, so the order must follow kEntryIdentityColumns.
    const QVariant values[] = {identity.data, identity.ago, identity.documento, identity.historico, identity.situacao};
    const QStringList columns = entryIdentityColumns();
    SqlBindings bindings;
    for (qsizetype i = 0; i < columns.size(); ++i) bindings.append({parameterOf(columns[i]), values[i]});
    return bindings;
}

// Only the key's SQL expression is put into the text; the caller must bind XCONTA.
QString accountCondition() { return QStringLiteral("(%1 = :XCONTA)").arg(QLatin1String(kAccountKeySql)); }

QString periodCondition() { return QStringLiteral("(DATA BETWEEN :XDATA1 AND :XDATA2)"); }

void setStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings) {
    // Closed before its text changes; the values follow the text whose parameters they name.
    query.close();
    query.setSql(sql);
    for (const auto& [name, value] : bindings) query.setParam(name, value);
}

void openStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings) {
    setStatement(query, sql, bindings);
    query.open();
}

namespace detail {

void restartTransaction(fb::Query& query) { query.transaction().restart(); }

void closeQuery(fb::Query& query) { query.close(); }

CloseOnFailure::~CloseOnFailure() {
    // A count above the one taken at construction means the read itself threw, even when the guard
    // was made during another unwinding. After a normal read, readStatement closes the query.
    if (std::uncaught_exceptions() <= exceptions_) return;
    // An exception leaving a destructor during unwinding would terminate the program.
    try {
        query_.close();
    } catch (...) {
        // The failure being raised is the one to report.
    }
}

}  // namespace detail

}  // namespace store
