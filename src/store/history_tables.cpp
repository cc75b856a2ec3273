// One read of the system tables for the optional objects, then of the user's rights on them: a
// table the user may not use is as good as missing.
#include "store/history_tables.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_sql.h"

#include <utility>

namespace store {
namespace {

// Decides which optional table groups the connected user can work with, by combining two catalogue
// reads. presentObjects counts the objects each group needs, then mayUseAll tests the user's
// rights on them. readHistoryTables runs both on one transaction and asks about rights just for a
// group whose objects exist. These flags say nothing about rights; they start false and hold only
// the first half of the answer.
struct Present {
    bool imports = false;
    bool marks = false;
};

// RDB$DATABASE holds exactly one row, so the four counts come back together in one row even when
// none of the objects exist; a missing object reads as 0, not as an empty result.
Present presentObjects(fb::Query& query) {
    const QStringList sql{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN"),
        QStringLiteral("    ('EXTRATO_IMPORTACOES', 'EXTRATO_IMPORTACAO_LANCAMENTOS')) AS IMPORT_TABLES,"),
        QStringLiteral(
            "  (SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'EXTRATO_IMPORTACOES_SEQ') AS IMPORT_SEQUENCE,"),
        QStringLiteral(
            "  (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EXTRATO_MARCACOES') AS MARK_TABLE,"),
        QStringLiteral("  (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'EXTRATOS'"),
        QStringLiteral(
            "    AND RDB$TRIGGER_NAME = 'EXTRATOS_MARCACOES' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) AS MARK_TRIGGER"),
        QStringLiteral("FROM RDB$DATABASE")};
    return readStatement(query, sql, {}, [](fb::Query& row) {
        const auto count = [&row](const char* name) { return row.field(QString::fromLatin1(name)).asInteger(); };
        // Both import tables share one count, so a database with just one of them gives 1 and the
        // group stays false. An inactive trigger is filtered out by the query, which leaves marks
        // false even though its table is there.
        return Present{count("IMPORT_TABLES") == 2 && count("IMPORT_SEQUENCE") == 1,
                       count("MARK_TABLE") == 1 && count("MARK_TRIGGER") == 1};
    });
}

}  // namespace

// The administrator, the database's owner and the object's owner may do anything; others need
// the right granted to them, to PUBLIC or to the role they connected with. One statement for all
// the rights asked.
bool mayUseAll(fb::Query& query, std::initializer_list<std::pair<const char*, char>> rights) {
    QStringList sql{
        QStringLiteral(
            "SELECT COUNT(*) AS QTD FROM RDB$DATABASE WHERE CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN'"),
        QStringLiteral("  OR EXISTS (SELECT 1 FROM MON$DATABASE WHERE MON$OWNER = CURRENT_USER)")};
    SqlBindings bindings;
    // Numbers the parameters from 1, so the second right uses XOBJETO2 and XDIREITO2. The object
    // name appears twice in each condition, for ownership and for grants, under one parameter
    // name.
    int n = 0;
    for (const auto& [object, privilege] : rights) {
        ++n;
        // The first right opens a group with OR and later ones join it with AND: two rights give
        // administrator OR database owner OR (first AND second), so one missing right fails the
        // whole group for an ordinary user.
        sql << QStringLiteral("  %1 (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :XOBJETO%2")
                   .arg(n == 1 ? QStringLiteral("OR (") : QStringLiteral("AND"))
                   .arg(n)
            << QStringLiteral("      AND RDB$OWNER_NAME = CURRENT_USER)")
            << QStringLiteral("    OR EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = :XOBJETO%1")
                   .arg(n)
            << QStringLiteral(
                   "      AND RDB$PRIVILEGE = :XDIREITO%1 AND RDB$USER IN (CURRENT_USER, 'PUBLIC', CURRENT_ROLE)))")
                   .arg(n);
        bindings.append({QStringLiteral("XOBJETO%1").arg(n), QString::fromLatin1(object)});
        bindings.append({QStringLiteral("XDIREITO%1").arg(n), QString(QLatin1Char(privilege))});
    }
    // An empty list opened no group, so there is none to close; the statement then tests just the
    // administrator and the database owner.
    if (n > 0) sql << QStringLiteral("  )");
    return readStatement(query, sql, bindings,
                         [](fb::Query& row) { return row.field(QStringLiteral("QTD")).asInteger() > 0; });
}

bool mayUse(fb::Query& query, const char* object, char privilege) { return mayUseAll(query, {{object, privilege}}); }

HistoryTables readHistoryTables(fb::Database& database) {
    fb::Transaction transaction(database);
    transaction.start();
    fb::Query query(database, transaction);
    const Present present = presentObjects(query);
    HistoryTables tables;
    // G is the right to use a sequence.
    tables.imports = present.imports && mayUseAll(query, {{"EXTRATO_IMPORTACOES", 'S'},
                                                          {"EXTRATO_IMPORTACOES", 'I'},
                                                          {"EXTRATO_IMPORTACOES", 'U'},
                                                          {"EXTRATO_IMPORTACAO_LANCAMENTOS", 'S'},
                                                          {"EXTRATO_IMPORTACAO_LANCAMENTOS", 'I'},
                                                          {"EXTRATO_IMPORTACOES_SEQ", 'G'}});
    // Reading is the one right needed here, since the trigger fills the table.
    tables.marks = present.marks && mayUse(query, "EXTRATO_MARCACOES", 'S');
    // Nothing was written, and the answers are already plain values in tables, so ending the
    // transaction this way loses nothing.
    transaction.rollback();
    return tables;
}

}  // namespace store
