// Amounts are summed in whole cents: a long file of doubles would drift by fractions of a cent.
#include "import/balance_check.h"

#include "store/statement_domain.h"

#include <algorithm>
#include <cmath>

namespace importer {
namespace {

// Rounds to the nearest cent, since 0.29 * 100.0 comes out just under 29 and a plain cast would
// give 28.
qint64 cents(double amount) { return std::llround(amount * 100.0); }

}  // namespace

// The reference points into a vector that grows here, so it holds only until the next call; index_
// keeps positions for the same reason.
BalanceCheck::Account& BalanceCheck::account(const StatementEntry& entry) {
    // Every line asks: its key is made once per way of writing the account, not per line.
    const std::pair<QString, QString> written{entry.ag, entry.conta};
    auto it = index_.constFind(written);
    if (it == index_.constEnd()) {
        const QString key = store::accountKeyOf(entry.ag, entry.conta);
        const auto same =
            std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.check.account == key; });
        // Taken before the append, which invalidates `same`: for a new key it equals the old size,
        // the place the new account gets.
        const qsizetype at = qsizetype(same - accounts_.begin());
        if (same == accounts_.end()) accounts_.emplace_back().check.account = key;
        it = index_.insert(written, at);
    }
    return accounts_[*it];
}

void BalanceCheck::addEntry(const StatementEntry& entry) {
    Account& a = account(entry);
    // Without a first balance there is no figure to add to.
    if (!a.started) return;
    const QString situation = entry.situacao.trimmed();
    if (situation == store::situation::kCredit) a.runningCents += cents(entry.valor);
    else if (situation == store::situation::kDebit) a.runningCents -= cents(entry.valor);
}

void BalanceCheck::addBalance(const StatementEntry& balance) {
    Account& a = account(balance);
    // An overdrawn balance counts as negative: 150.00 marked debit gives -15000.
    const qint64 bank =
        balance.situacao.trimmed() == store::situation::kDebit ? -cents(balance.valor) : cents(balance.valor);
    if (!a.started) {
        a.started = true;
        a.runningCents = bank;
        return;
    }
    // The first mismatch freezes the check. Start 100.00, credit 50.00, balance 150.00: 15000 on
    // both sides agrees.
    if (a.check.agrees) {
        a.compared = true;
        a.check.date = balance.data;
        a.check.bankCents = bank;
        a.check.fileCents = a.runningCents;
        a.check.agrees = bank == a.runningCents;
    }
}

std::vector<AccountBalanceCheck> BalanceCheck::results() const {
    std::vector<AccountBalanceCheck> checks;
    // A lone balance line only sets the start, so its account is left out.
    for (const Account& a : accounts_)
        if (a.compared) checks.push_back(a.check);
    return checks;
}

}  // namespace importer
