// Counted and deleted in the transaction of each delete, so the figure is what it removed.
#include "import/cleanup_removal.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

namespace importer {
namespace {

// One of the clean-up's statements over the rows of `condition` in the selected account and period.
QStringList cleanupSql(const QString& head, const QString& condition) {
    return {head, QStringLiteral("WHERE ") + condition, QStringLiteral("AND ") + store::accountCondition(),
            QStringLiteral("AND ") + store::periodCondition()};
}

// Rows removed. Counted in the transaction that deletes: its snapshot holds exactly the rows the
// delete removes. The import's history, when given, keeps the count in `historyColumn` in the
// same transaction.
int removeRows(fb::Query& general, const QString& condition, const CleanupSelection& selection, qint64 importId,
               const QString& historyColumn) {
    const store::SqlBindings bindings{{QStringLiteral("XCONTA"), selection.accountKey},
                                      {QStringLiteral("XDATA1"), selection.from},
                                      {QStringLiteral("XDATA2"), selection.to}};
    const int count =
        store::readFresh(general, cleanupSql(QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATOS"), condition),
                         bindings, [](fb::Query& rows) { return int(rows.field(QStringLiteral("QTD")).asInteger()); });
    store::setStatement(general, cleanupSql(QStringLiteral("DELETE FROM EXTRATOS"), condition), bindings);
    general.execSql();
    if (importId > 0) {
        store::setStatement(
            general, {QStringLiteral("UPDATE EXTRATO_IMPORTACOES SET %1 = :XQTD WHERE ID = :XID").arg(historyColumn)},
            {{QStringLiteral("XQTD"), count}, {QStringLiteral("XID"), importId}});
        general.execSql();
    }
    general.transaction().commit();
    return count;
}

}  // namespace

CleanupResult cleanupRemoval(fb::Query& general, const CleanupSelection& selection, qint64 importId) {
    CleanupResult removed;
    const QString credit = QStringLiteral("(SITUACAO = '%1')").arg(store::situation::kCredit);
    removed.visanet = removeRows(
        general, QStringLiteral("(HISTORICO = 'Visanet-Função Crédito') AND %1 AND (AGO = '0000')").arg(credit),
        selection, importId, QStringLiteral("LIMPEZA_VISANET"));
    removed.cobranca =
        removeRows(general, QStringLiteral("(HISTORICO = 'Cobrança') AND %1 AND (AGO <> '0000')").arg(credit),
                   selection, importId, QStringLiteral("LIMPEZA_COBRANCA"));
    return removed;
}

}  // namespace importer
