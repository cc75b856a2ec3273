// The pieces every statement of the module is made of: named bindings, the conditions on an
// entry's identity, account and period, and the general query's short-task sequence.
#pragma once

#include "store/statement_domain.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <utility>

namespace fb {
class Query;
}

namespace store {

// Parameter name (without the colon) and value.
using SqlBindings = QList<std::pair<QString, QVariant>>;

// "(DATA =:XDATA)", "AND", "(AGO =:XAGO)", ...: every column equal to its parameter, named
// after it with an X in front.
QStringList equalityCondition(const QStringList& columns);
// The five identifying columns; as such a condition; and their values under those parameters.
QStringList entryIdentityColumns();
QStringList entryIdentityCondition();
SqlBindings entryIdentityBindings(const EntryIdentity& identity);

// The account key equal to :XCONTA, and DATA between :XDATA1 and :XDATA2 (days, both included).
QString accountCondition();
QString periodCondition();

// Closes the query, replaces its text (kept prepared when unchanged) and binds the values: ready
// to open or execute.
void setStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings = {});
// The same, then opened on the query's transaction as it stands (a list the grid reads on).
void openStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings);

// Opens the statement, hands the open query to `read` and closes it. A failed statement ends its
// transaction (the database layer rolls it back); a failed read closes the query all the same.
template <class Read>
auto readStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings, Read&& read);

// The general query's short read: restarts its transaction first (ending any earlier one without
// commit), so that it sees what is committed now.
template <class Read>
auto readFresh(fb::Query& general, const QStringList& sql, const SqlBindings& bindings, Read&& read);

namespace detail {

// Keep the database layer's headers out of this one.
void restartTransaction(fb::Query& query);
void closeQuery(fb::Query& query);

// Closes a query when reading it throws, so that no cursor outlives the failure.
class CloseOnFailure {
public:
    explicit CloseOnFailure(fb::Query& query) : query_(query) {}
    ~CloseOnFailure();
    CloseOnFailure(const CloseOnFailure&) = delete;
    CloseOnFailure& operator=(const CloseOnFailure&) = delete;

private:
    fb::Query& query_;
    const int exceptions_ = std::uncaught_exceptions();
};

}  // namespace detail

template <class Read>
auto readStatement(fb::Query& query, const QStringList& sql, const SqlBindings& bindings, Read&& read) {
    openStatement(query, sql, bindings);
    auto result = [&] {
        const detail::CloseOnFailure guard(query);
        return read(query);
    }();
    detail::closeQuery(query);
    return result;
}

template <class Read>
auto readFresh(fb::Query& general, const QStringList& sql, const SqlBindings& bindings, Read&& read) {
    detail::restartTransaction(general);
    return readStatement(general, sql, bindings, std::forward<Read>(read));
}

}  // namespace store
