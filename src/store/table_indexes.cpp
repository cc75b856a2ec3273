// The index and collation rules behind the fast reads. A text of the default collation of WIN1252
// compares as if padded with blanks and sorts, in a DISTINCT as in its index, by its bytes
// without trailing blanks: only then is a list read by skipping from one index key to the next
// the same list as a DISTINCT. Texts without a character set (NONE) sort padded with blanks, so
// a value holding a control character sorts apart from its index key: they read by DISTINCT.
#include "store/table_indexes.h"

#include "firebird/character_sets.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_sql.h"

#include <QHash>
#include <QRegularExpression>

namespace store {
namespace {

constexpr int kTypeText = 14;
constexpr int kTypeVarying = 37;

// Per column of EXTRATOS: a text of the default collation of WIN1252.
QHash<QString, bool> paddedTextColumns(fb::Query& query) {
    const QStringList sql{
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) AS NAME, F.RDB$FIELD_TYPE AS FIELD_TYPE,"),
        QStringLiteral("  COALESCE(F.RDB$CHARACTER_SET_ID, 0) AS CHARSET,"),
        QStringLiteral("  COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) AS COLLATION"),
        QStringLiteral("FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
        QStringLiteral("WHERE RF.RDB$RELATION_NAME = 'EXTRATOS'")};
    return readStatement(query, sql, {}, [](fb::Query& fields) {
        QHash<QString, bool> padded;
        for (; !fields.eof(); fields.next()) {
            const qint64 type = fields.field(QStringLiteral("FIELD_TYPE")).asInteger();
            const qint64 charset = fields.field(QStringLiteral("CHARSET")).asInteger();
            padded.insert(fields.field(QStringLiteral("NAME")).asString(),
                          (type == kTypeText || type == kTypeVarying) && charset == fb::charset::kWin1252 &&
                              fields.field(QStringLiteral("COLLATION")).asInteger() == 0);
        }
        return padded;
    });
}

bool isAccountKeyExpression(const QString& source) {
    static const QRegularExpression key(QStringLiteral("^\\(*\\s*AG\\s*\\|\\|\\s*' - '\\s*\\|\\|\\s*CONTA\\s*\\)*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return key.match(source.trimmed()).hasMatch();
}

}  // namespace

TableIndexes readTableIndexes(fb::Database& database) {
    fb::Transaction transaction(database);
    transaction.start();
    fb::Query query(database, transaction);
    const QHash<QString, bool> padded = paddedTextColumns(query);

    // The segments of every usable index: active and ascending.
    const QStringList sql{
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) AS NAME, I.RDB$EXPRESSION_SOURCE AS EXPRESSION,"),
        QStringLiteral("  TRIM(S.RDB$FIELD_NAME) AS SEGMENT"),
        QStringLiteral("FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"),
        QStringLiteral("WHERE I.RDB$RELATION_NAME = 'EXTRATOS' AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"),
        QStringLiteral("  AND COALESCE(I.RDB$INDEX_TYPE, 0) = 0"),
        QStringLiteral("ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")};
    QHash<QString, QStringList> segments;
    QStringList names;
    const QString accountKeyIndex = readStatement(query, sql, {}, [&](fb::Query& rows) {
        QString keyIndex;
        for (; !rows.eof(); rows.next()) {
            const QString name = rows.field(QStringLiteral("NAME")).asString();
            if (!names.contains(name)) names << name;
            if (isAccountKeyExpression(rows.field(QStringLiteral("EXPRESSION")).asString()) && keyIndex.isEmpty())
                keyIndex = name;
            if (!rows.field(QStringLiteral("SEGMENT")).isNull())
                segments[name] << rows.field(QStringLiteral("SEGMENT")).asString();
        }
        return keyIndex;
    });
    transaction.rollback();

    TableIndexes indexes;
    indexes.accountKeyIndex = accountKeyIndex;
    for (const QString& name : names) {
        const QStringList& columns = segments.value(name);
        if (columns == QStringList{QStringLiteral("HISTORICO")})
            indexes.historiesByIndex = padded.value(QStringLiteral("HISTORICO"));
        if (columns == QStringList{QStringLiteral("DATA"), QStringLiteral("HISTORICO")} &&
            indexes.dateHistoryIndex.isEmpty())
            indexes.dateHistoryIndex = name;
        if (columns == QStringList{QStringLiteral("AG"), QStringLiteral("CONTA"), QStringLiteral("DATA"),
                                   QStringLiteral("HISTORICO")} &&
            indexes.accountDateHistoryIndex.isEmpty())
            indexes.accountDateHistoryIndex = name;
    }
    const bool paddedAccount = padded.value(QStringLiteral("AG")) && padded.value(QStringLiteral("CONTA"));
    indexes.accountsByIndex = !accountKeyIndex.isEmpty() && paddedAccount;
    if (!paddedAccount) indexes.accountDateHistoryIndex.clear();
    return indexes;
}

}  // namespace store
