// An unblocking credit moves money from the blocked to the released balance: it is no new credit.
#include "totals/totals.h"

#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/statement_lists.h"

namespace totals {
namespace {

// Each sum restarts the transaction, so it sees what is committed at that moment.
double sumOfValues(fb::Query& general, const char* alias, const char* condition, const QString& accountKey,
                   const QDateTime& start, const QDateTime& end) {
    general.transaction().restart();
    general.close();
    general.setSql({QStringLiteral("SELECT SUM(VALOR) AS %1 FROM EXTRATOS").arg(QLatin1String(alias)),
                    QStringLiteral("WHERE (%1 = :XCONTA)").arg(QLatin1String(store::kAccountKeySql)),
                    QStringLiteral("AND (DATA BETWEEN :XDATA1 AND :XDATA2)"),
                    QStringLiteral("AND (%1)").arg(QString::fromUtf8(condition))});
    general.setParam(QStringLiteral("XCONTA"), accountKey);
    // DATA holds days: the period's bounds are compared by day.
    general.setParam(QStringLiteral("XDATA1"), start.date());
    general.setParam(QStringLiteral("XDATA2"), end.date());
    general.open();
    const double sum = general.field(QString::fromLatin1(alias)).asDouble();
    general.close();
    return sum;
}

}  // namespace

Totals CalcTotals(fb::Query& general, const QString& accountKey, const QDateTime& start, const QDateTime& end,
                  double blockedBase, double releasedBase) {
    // LIKE is case-sensitive under the WIN1252 collation: "desbloqueio ..." is an ordinary credit.
    const double unblocked = sumOfValues(general, "DESBLOQUEADO",
                                         "SITUACAO = 'C' AND HISTORICO LIKE 'Desbloqueio de depósito%'",
                                         accountKey, start, end);
    const double credits = sumOfValues(general, "CREDITO", "SITUACAO = 'C'", accountKey, start, end);
    const double debits = sumOfValues(general, "DEBITO", "SITUACAO = 'D'", accountKey, start, end);
    const double blockedEntries = sumOfValues(general, "BLOQUEADO", "SITUACAO = '*'", accountKey, start, end);

    Totals totals;
    totals.credit = credits - unblocked;
    totals.debit = debits;
    totals.blocked = blockedBase + (blockedEntries - unblocked);
    totals.released = ((releasedBase + unblocked) + (credits - unblocked)) - debits;
    totals.total = totals.blocked + totals.released;
    return totals;
}

}  // namespace totals
