// The sums use the list's own conditions, bound alike.
#include "browser/list_figures.h"

#include "firebird/query.h"
#include "platform/formatting.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

namespace browser {
namespace {

QString sumOf(QStringView code) {
    return QStringLiteral("SUM(CASE WHEN SITUACAO = '%1' THEN VALOR ELSE 0 END)").arg(code);
}

QString sums(const ListFigures& figures) {
    return QStringLiteral("Créditos %1 | Débitos %2 | Bloqueados %3")
        .arg(platform::formatAmount(figures.credits), platform::formatAmount(figures.debits),
             platform::formatAmount(figures.blocked));
}

}  // namespace

ListFigures listFigures(fb::Query& figures, const StatementFilter& filter) {
    const QStringList sql = QStringList{QStringLiteral("SELECT COUNT(*) AS N, %1 AS C, %2 AS D, %3 AS B FROM EXTRATOS")
                                            .arg(sumOf(store::situation::kCredit), sumOf(store::situation::kDebit),
                                                 sumOf(store::situation::kBlocked))} +
                            statementConditionSql(filter);
    return store::readStatement(figures, sql, statementBindings(filter), [](fb::Query& row) {
        row.first();
        return ListFigures{int(row.field(QStringLiteral("N")).asInteger()), row.field(QStringLiteral("C")).asDouble(),
                           row.field(QStringLiteral("D")).asDouble(), row.field(QStringLiteral("B")).asDouble()};
    });
}

ListFigures rowFigures(const std::vector<StatementRow>& rows) {
    ListFigures figures;
    figures.count = int(rows.size());
    for (const StatementRow& row : rows) {
        if (row.situacao == store::situation::kCredit) figures.credits += row.valor;
        else if (row.situacao == store::situation::kDebit) figures.debits += row.valor;
        else if (row.situacao == store::situation::kBlocked) figures.blocked += row.valor;
    }
    return figures;
}

QString figuresLine(const ListFigures& list, const std::optional<ListFigures>& selection, bool withSums) {
    QString line = list.count == 1 ? QStringLiteral("1 lançamento") : QStringLiteral("%1 lançamentos").arg(list.count);
    if (withSums) line += QStringLiteral(" | ") + sums(list);
    if (selection && selection->count >= 2) {
        line += QStringLiteral("     Seleção: %1").arg(selection->count);
        if (withSums) line += QStringLiteral(" | ") + sums(*selection);
    }
    return line;
}

}  // namespace browser
