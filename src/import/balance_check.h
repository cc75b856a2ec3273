// The bank's own balances in a statement file checked against its entries, per account: a running
// balance from the account's first balance line, plus credits and minus debits in file order
// (blocked amounts are not in the released balance), compared with each later balance line.
#pragma once

#include "import/statement_entry.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace importer {

struct AccountBalanceCheck {
    QString account;  // the account key, "AG - CONTA"
    bool agrees = true;
    // The last balance compared when all agreed, else the first that did not.
    QDate date;
    qint64 bankCents = 0;
    qint64 fileCents = 0;
};

class BalanceCheck {
public:
    void addEntry(const StatementEntry& entry);
    void addBalance(const StatementEntry& balance);
    // Accounts with at least one balance compared, in the order they first appear.
    std::vector<AccountBalanceCheck> results() const;

private:
    struct Account {
        bool started = false;
        qint64 runningCents = 0;
        bool compared = false;
        AccountBalanceCheck check;
    };
    Account& account(const StatementEntry& entry);

    QHash<std::pair<QString, QString>, qsizetype> index_;  // by AG and CONTA as written
    std::vector<Account> accounts_;
};

}  // namespace importer
