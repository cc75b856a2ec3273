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
// "> last" walks them all). The probes run one after the other on the server, in one statement, so
// that a list of many values costs no round trip per value. Nothing when the engine hands a value
// back twice: a collation that breaks the rule could cycle for ever, so the server's loop stops at
// a value equal to the one before, byte for byte, and hands it back once more, and at kMaxProbes.
std::optional<QStringList> listByIndexSkip(fb::Query& general, const QString& expression) {
    constexpr int kMaxProbes = 100'000;
    QStringList values;
    if (readFresh(general, {QStringLiteral("SELECT FIRST 1 1 AS FOUND FROM EXTRATOS WHERE %1 IS NULL").arg(expression)},
                  {}, [](fb::Query& probe) { return !probe.eof(); }))
        values << QString();
    const QString probe = QStringLiteral("(SELECT FIRST 1 %1 FROM EXTRATOS WHERE %1 >= %2 ORDER BY %1)");
    const QString bytes = QStringLiteral("CAST(%1 AS VARCHAR(4000) CHARACTER SET OCTETS)");
    const QStringList sql{
        QStringLiteral("EXECUTE BLOCK RETURNS (LIST_VALUE VARCHAR(1000)) AS"),
        QStringLiteral("DECLARE PROBES INTEGER = 0;"),
        QStringLiteral("DECLARE LAST_VALUE VARCHAR(1000);"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  LIST_VALUE = %1;").arg(probe.arg(expression, QStringLiteral("''"))),
        QStringLiteral("  WHILE (LIST_VALUE IS NOT NULL AND PROBES < %1) DO BEGIN").arg(kMaxProbes),
        QStringLiteral("    SUSPEND;"),
        QStringLiteral("    PROBES = PROBES + 1;"),
        QStringLiteral("    LAST_VALUE = LIST_VALUE;"),
        QStringLiteral("    LIST_VALUE = %1;")
            .arg(probe.arg(expression, QStringLiteral("TRIM(TRAILING FROM :\"LAST_VALUE\") || ASCII_CHAR(1)"))),
        QStringLiteral("    IF (%1 = %2) THEN BEGIN")
            .arg(bytes.arg(QStringLiteral(":\"LIST_VALUE\"")), bytes.arg(QStringLiteral(":\"LAST_VALUE\""))),
        QStringLiteral("      SUSPEND;"),
        QStringLiteral("      LEAVE;"),
        QStringLiteral("    END"),
        QStringLiteral("  END"),
        QStringLiteral("END"),
    };
    const std::optional<QStringList> probed =
        readFresh(general, sql, {}, [](fb::Query& list) -> std::optional<QStringList> {
            list.last();
            if (list.rowCount() >= kMaxProbes) return std::nullopt;
            QStringList found;
            QSet<QString> seen;
            for (list.first(); !list.eof(); list.next()) {
                const QString value =
                    platform::withoutTrailingBlanks(list.field(QStringLiteral("LIST_VALUE")).asString()).toString();
                if (seen.contains(value)) return std::nullopt;
                seen.insert(value);
                found << value;
            }
            return found;
        });
    if (!probed) return std::nullopt;
    return values + *probed;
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
