// The balances panel's figures: four sums over one account's period and the balances they move.
#include "totals/totals.h"

#include "firebird/query.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

namespace totals {
namespace {

// Each sum restarts the transaction, so it sees what is committed at that moment.
double sumOfValues(fb::Query& general, const char* alias, const QString& condition, const QString& accountKey,
                   const QDateTime& start, const QDateTime& end) {
    const QString column = QString::fromLatin1(alias);
    return store::readFresh(
        general,
        {QStringLiteral("SELECT SUM(VALOR) AS %1 FROM EXTRATOS").arg(column),
         QStringLiteral("WHERE ") + store::accountCondition(), QStringLiteral("AND ") + store::periodCondition(),
         QStringLiteral("AND (%1)").arg(condition)},
        // DATA holds days: the period's bounds are compared by day.
        {{QStringLiteral("XCONTA"), accountKey},
         {QStringLiteral("XDATA1"), start.date()},
         {QStringLiteral("XDATA2"), end.date()}},
        [&](fb::Query& sum) { return sum.field(column).asDouble(); });
}

QString situationIs(QStringView code) { return QStringLiteral("SITUACAO = '%1'").arg(code); }

}  // namespace

Totals CalcTotals(fb::Query& general, const QString& accountKey, const QDateTime& start, const QDateTime& end,
                  double blockedBase, double releasedBase) {
    // LIKE is case-sensitive under the WIN1252 collation: "desbloqueio ..." is an ordinary credit.
    using namespace store::situation;
    const double unblocked =
        sumOfValues(general, "DESBLOQUEADO",
                    situationIs(kCredit) + QStringLiteral(" AND HISTORICO LIKE 'Desbloqueio de depósito%'"), accountKey,
                    start, end);
    const double credits = sumOfValues(general, "CREDITO", situationIs(kCredit), accountKey, start, end);
    const double debits = sumOfValues(general, "DEBITO", situationIs(kDebit), accountKey, start, end);
    const double blockedEntries = sumOfValues(general, "BLOQUEADO", situationIs(kBlocked), accountKey, start, end);

    // Releasing a deposit the bank had held is booked as a credit, but the money was already
    // counted as blocked: it moves from the blocked balance to the released one and is no income.
    Totals totals;
    totals.credit = credits - unblocked;
    totals.debit = debits;
    totals.blocked = blockedBase + (blockedEntries - unblocked);
    totals.released = ((releasedBase + unblocked) + (credits - unblocked)) - debits;
    totals.total = totals.blocked + totals.released;
    return totals;
}

}  // namespace totals
