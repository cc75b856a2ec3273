// Fuzz target: SQL texts through the named-parameter scanner, checked against what it must keep.
#include "firebird/sql_params_p.h"
#include "fuzz_check.h"

#include <cstdint>

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The output is the input with some ":NAME" runs (a colon and all the name characters after it)
// replaced by '?', one per listed name, in order. Walking both texts together finds them: where
// the characters differ, the input must have a ':' and the output the marker.
void checkOnlyMarkersChanged(const QString& sql, const fb::PositionalSql& result) {
    const QString& out = result.text;
    qsizetype i = 0, j = 0, marker = 0;
    while (i < sql.size() && j < out.size()) {
        if (sql[i] == out[j]) {
            ++i, ++j;
            continue;
        }
        FUZZ_CHECK(sql[i] == u':' && out[j] == u'?');
        qsizetype end = i + 1;
        while (end < sql.size() && isNameChar(sql[end])) ++end;
        FUZZ_CHECK(end > i + 1);
        FUZZ_CHECK(marker < result.names.size());
        FUZZ_CHECK(result.names[marker++] == sql.mid(i + 1, end - i - 1).toUpper());
        i = end;
        ++j;
    }
    FUZZ_CHECK(i == sql.size() && j == out.size());
    FUZZ_CHECK(marker == result.names.size());
    FUZZ_CHECK(out.count(u'?') == sql.count(u'?') + result.names.size());
}

// Closed literals, quoted identifiers and comments put in front of any text pass through
// unchanged, give no marker, and leave the scanning of the text after them as it was alone.
void checkClosedRunsAreKept(const QString& sql, const fb::PositionalSql& alone) {
    QString blockBody = sql;
    blockBody.replace(QStringLiteral("*/"), QStringLiteral("* /"));
    QString lineBody = sql;
    lineBody.remove(u'\n');
    const QString prefixes[] = {
        u'\'' + QString(sql).replace(u'\'', QStringLiteral("''")) + u'\'',
        u'"' + QString(sql).replace(u'"', QStringLiteral("\"\"")) + u'"',
        QStringLiteral("/*") + blockBody + QStringLiteral("*/"),
        QStringLiteral("--") + lineBody + u'\n',
    };
    for (const QString& prefix : prefixes) {
        const fb::PositionalSql result = fb::toPositional(prefix + u' ' + sql);
        FUZZ_CHECK(result.text == prefix + u' ' + alone.text);
        FUZZ_CHECK(result.names == alone.names);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const fb::PositionalSql result = fb::toPositional(sql);
    checkOnlyMarkersChanged(sql, result);
    checkClosedRunsAreKept(sql, result);
    return 0;
}
