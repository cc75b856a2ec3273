// Amounts are summed in whole cents: a long file of doubles would drift by fractions of a cent.
#include "import/balance_check.h"

#include "store/statement_domain.h"

#include <cmath>

namespace importer {
namespace {

qint64 cents(double amount) { return std::llround(amount * 100.0); }

}  // namespace

BalanceCheck::Account& BalanceCheck::account(const StatementEntry& entry) {
    const QString key = store::accountKeyOf(entry.ag, entry.conta);
    auto it = index_.constFind(key);
    if (it == index_.constEnd()) {
        it = index_.insert(key, qsizetype(accounts_.size()));
        accounts_.emplace_back().check.account = key;
    }
    return accounts_[*it];
}

void BalanceCheck::addEntry(const StatementEntry& entry) {
    Account& a = account(entry);
    if (!a.started) return;
    const QString situation = entry.situacao.trimmed();
    if (situation == store::situation::kCredit) a.runningCents += cents(entry.valor);
    else if (situation == store::situation::kDebit) a.runningCents -= cents(entry.valor);
}

void BalanceCheck::addBalance(const StatementEntry& balance) {
    Account& a = account(balance);
    const qint64 bank =
        balance.situacao.trimmed() == store::situation::kDebit ? -cents(balance.valor) : cents(balance.valor);
    if (!a.started) {
        a.started = true;
        a.runningCents = bank;
        return;
    }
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
    for (const Account& a : accounts_)
        if (a.compared) checks.push_back(a.check);
    return checks;
}

}  // namespace importer
