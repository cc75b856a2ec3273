// The summary of an OFX import. An OFX file has no opening balance, so the bank's balance can
// only be checked against what the table holds, where the account has a base balance.
#include "import/ofx_summary.h"

#include "firebird/error.h"
#include "firebird/query.h"
#include "platform/formatting.h"
#include "store/statement_sql.h"

#include <QLocale>
#include <cmath>

namespace importer {
namespace {

bool hasBalanceRow(fb::Query& general, const QString& accountKey) {
    return store::readFresh(
        general, {QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATO_SALDOS WHERE ") + store::accountCondition()},
        {{QStringLiteral("XCONTA"), accountKey}},
        [](fb::Query& rows) { return rows.field(QStringLiteral("QTD")).asInteger() > 0; });
}

QString ledgerLine(const QString& accountKey, const ofx::LedgerBalance& ledger, fb::Query& general,
                   const ReleasedBalance& releasedBalance) {
    const QString bank = platform::formatAmount(ledger.amount);
    const QString day = platform::formatShortDate(ledger.date);
    double released = 0;
    try {
        if (!hasBalanceRow(general, accountKey))
            return QStringLiteral("Saldo do banco: %1, %2 em %3 (a conta não tem saldo base para conferir).")
                .arg(accountKey, bank, day);
        released = releasedBalance(accountKey, ledger.date);
    } catch (const fb::Error& error) {
        // The base balances may be granted to the managers alone; the entries are stored all the same.
        if (error.kind() != fb::ErrorKind::NoPermission) throw;
        return QStringLiteral("Saldo do banco: %1, %2 em %3 (sem permissão para ler o saldo base e conferir).")
            .arg(accountKey, bank, day);
    }
    // Compared in cents, as both are shown.
    if (std::llround(ledger.amount * 100) == std::llround(released * 100))
        return QStringLiteral("Saldo do banco conferido: %1, %2 em %3.").arg(accountKey, bank, day);
    return QStringLiteral("Saldo do banco não confere: %1 em %2, banco %3, saldo liberado %4, diferença %5.")
        .arg(accountKey, day, bank, platform::formatAmount(released), platform::formatAmount(ledger.amount - released));
}

// Statements of other kinds are never imported; the clerk learns that the file held them.
void leftOutLines(QStringList& lines, int count, const QString& kind) {
    if (count == 1)
        lines << QStringLiteral(
                     "1 extrato de %1 do arquivo ficou de fora: só extratos de conta bancária são importados.")
                     .arg(kind);
    if (count > 1)
        lines << QStringLiteral(
                     "%1 extratos de %2 do arquivo ficaram de fora: só extratos de conta bancária são importados.")
                     .arg(QLocale().toString(count), kind);
}

}  // namespace

QStringList ofxSummaryLines(const ofx::Statement& statement, fb::Query& general, const ReleasedBalance& released) {
    QStringList lines;
    const int shortened = statement.shortenedHistories;
    if (shortened == 1) lines << QStringLiteral("1 histórico encurtado para 30 caracteres.");
    if (shortened > 1)
        lines << QStringLiteral("%1 históricos encurtados para 30 caracteres.").arg(QLocale().toString(shortened));
    leftOutLines(lines, statement.cardStatements, QStringLiteral("cartão de crédito"));
    leftOutLines(lines, statement.investmentStatements, QStringLiteral("investimentos"));
    for (const ofx::AccountStatement& account : statement.accounts) {
        if (account.ledger) lines << ledgerLine(account.accountKey(), *account.ledger, general, released);
        if (!account.unreadableLedger.isEmpty())
            lines << QStringLiteral("Saldo do banco ilegível no arquivo: %1 (%2).")
                         .arg(account.accountKey(), account.unreadableLedger);
    }
    return lines;
}

}  // namespace importer
