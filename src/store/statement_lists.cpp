// Each list restarts the general transaction, so it sees what is committed now. Values equal up
// to trailing blanks are one value to the database; the list shows them without those blanks,
// whichever spelling the engine hands back for the group.
#include "store/statement_lists.h"

#include "firebird/query.h"
#include "platform/text_values.h"
#include "store/statement_sql.h"

#include <QSet>
#include <optional>

namespace store {
namespace {

QStringList readDistinct(fb::Query& general, const QString& expression) {
    return readFresh(
        general, {QStringLiteral("SELECT DISTINCT %1 AS LIST_VALUE FROM EXTRATOS ORDER BY 1").arg(expression)}, {},
        [](fb::Query& list) {
            list.last();
            QStringList values;
            values.reserve(list.rowCount());
            for (list.first(); !list.eof(); list.next())
                values
                    << platform::withoutTrailingBlanks(list.field(QStringLiteral("LIST_VALUE")).asString()).toString();
            return values;
        });
}

}  // namespace

// One probe for a null, then one per value: the first key of the index at or after the successor
// of the last value. Under a blank-padding collation TRIM(last) || ASCII_CHAR(1) sorts after every
// spelling of `last` in the index, so the probe skips its rows instead of walking them (a bound of
// "> last" walks them all). Nothing when the engine hands a value back twice: a collation that
// breaks the rule could cycle for ever.
std::optional<QStringList> listByIndexSkip(fb::Query& general, const QString& expression) {
    QStringList values;
    if (readFresh(general, {QStringLiteral("SELECT FIRST 1 1 AS FOUND FROM EXTRATOS WHERE %1 IS NULL").arg(expression)},
                  {}, [](fb::Query& probe) { return !probe.eof(); }))
        values << QString();
    // One prepared statement for every probe.
    setStatement(
        general,
        {QStringLiteral("SELECT FIRST 1 %1 AS LIST_VALUE FROM EXTRATOS").arg(expression),
         QStringLiteral("WHERE %1 >= COALESCE(TRIM(TRAILING FROM CAST(:XLAST AS VARCHAR(1000))) || ASCII_CHAR(1), '')")
             .arg(expression),
         QStringLiteral("ORDER BY %1").arg(expression)});
    QVariant last;  // null: from the first value on
    QSet<QString> seen;
    for (;;) {
        general.setParam(QStringLiteral("XLAST"), last);
        general.open();
        if (general.eof()) break;
        const QString value =
            platform::withoutTrailingBlanks(general.field(QStringLiteral("LIST_VALUE")).asString()).toString();
        general.close();
        if (seen.contains(value)) return std::nullopt;
        seen.insert(value);
        values << value;
        last = value;
    }
    general.close();
    return values;
}

namespace {

QStringList readList(fb::Query& general, ListRead read, const QString& expression) {
    // A fallback is rare (a value holding control characters below a blank, in some collations).
    if (read == ListRead::IndexSkip)
        if (std::optional<QStringList> values = listByIndexSkip(general, expression)) return *values;
    return readDistinct(general, expression);
}

}  // namespace

QStringList distinctHistories(fb::Query& general, ListRead read,
                              const std::function<void(int total, int done)>& progress) {
    const QStringList histories = readList(general, read, QStringLiteral("HISTORICO"));
    // The list is read whole before either report: a report per history would only repaint the
    // bar once for each of them.
    if (progress) {
        progress(int(histories.size()), 0);
        progress(int(histories.size()), int(histories.size()));
    }
    return histories;
}

QStringList distinctAccountKeys(fb::Query& general, ListRead read) {
    return readList(general, read, QLatin1String(kAccountKeySql));
}

}  // namespace store
