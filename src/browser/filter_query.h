// The statement list's query: the entries of one account and period, narrowed by history,
// situation and amount.
#pragma once

#include "browser/statement_columns.h"
#include "store/account_key.h"
#include "store/statement_sql.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace fb {
class Query;
}

namespace store {
struct TableIndexes;
}

namespace browser {

// The situation radio group's choice, in its items' order; the codes it selects are the store's.
enum class Situation { All = 0, Credit = 1, Debit = 2, Blocked = 3, Located = 4, NotLocated = 5 };

// The list's order: by date, then history; or by one of the grid's columns either way, ties by
// date and history.
struct ListOrder {
    int column = -1;  // a StatementColumnIndex; -1 for the date and history order
    bool descending = false;
    bool isDefault() const { return column < 0 || column >= ColumnCount; }
    bool operator==(const ListOrder&) const = default;
};

struct StatementFilter {
    QString accountKey;  // caption of the selected account tab
    QDate from;
    QDate to;
    QString history;  // empty: every history ("Todos")
    Situation situation = Situation::All;
    QString amount;  // empty: no amount condition; else a number with a decimal point
    ListOrder order;
};

// The list's text before the first filter: every entry by date.
QStringList initialStatementListSql();

// How the list in its date and history order reaches its rows. With `parts`, AG and CONTA are
// bound beside the key, and the plan walks the account's own stretch of the (AG, CONTA, DATA,
// HISTORICO) index: the first screen comes without reading every index entry of the account.
struct ListPlan {
    QString plan;  // "PLAN (...)"; empty: the engine's own
    std::optional<store::AccountKeyParts> parts;
    bool operator==(const ListPlan&) const = default;
};

// The plan for the list of `accountKey` from the indexes a database has: that index where it
// exists and the key splits into its AG and CONTA; else the (DATA, HISTORICO) index beside the
// account-key index; else none.
ListPlan statementListPlan(const store::TableIndexes& indexes, const QString& accountKey);

// "WHERE ..." for the account, the period and the conditions that apply; and their values.
QStringList statementConditionSql(const StatementFilter& filter);
// The amount is converted first: a ConversionError when it is not a number. With the key's parts
// where the plan binds them.
store::SqlBindings statementBindings(const StatementFilter& filter, const ListPlan& plan = {});

// The statement text for the conditions that apply and the order, with `plan` when one is given
// and the order is the default one (the plan reads an index in that order).
QStringList statementFilterSql(const StatementFilter& filter, const ListPlan& plan = {});

// The amount text as a number; a clear ConversionError when it is not one.
double parseFilterAmount(const QString& amount);

// Restarts the query's transaction, replaces the statement, binds the values and opens it at its
// first row.
void openStatementList(fb::Query& query, const StatementFilter& filter, const ListPlan& plan = {});

}  // namespace browser
