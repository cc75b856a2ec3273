// One read of the system tables for every optional object at once.
#include "store/history_tables.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_sql.h"

namespace store {

HistoryTables readHistoryTables(fb::Database& database) {
    fb::Transaction transaction(database);
    transaction.start();
    fb::Query query(database, transaction);
    const QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN"),
        QStringLiteral("    ('EXTRATO_IMPORTACOES', 'EXTRATO_IMPORTACAO_LANCAMENTOS')) AS IMPORT_TABLES,"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'EXTRATO_IMPORTACOES_SEQ') AS IMPORT_SEQUENCE,"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EXTRATO_MARCACOES') AS MARK_TABLE,"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'EXTRATOS'"),
        QStringLiteral("    AND RDB$TRIGGER_NAME = 'EXTRATOS_MARCACOES' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) AS MARK_TRIGGER"),
        QStringLiteral("FROM RDB$DATABASE")};
    const HistoryTables tables = readStatement(query, sql, {}, [](fb::Query& row) {
        const auto count = [&row](const char* name) { return row.field(QString::fromLatin1(name)).asInteger(); };
        return HistoryTables{count("IMPORT_TABLES") == 2 && count("IMPORT_SEQUENCE") == 1,
                             count("MARK_TABLE") == 1 && count("MARK_TRIGGER") == 1};
    });
    transaction.rollback();
    return tables;
}

}  // namespace store
