// What an import did, counted as it went: the figures of the clerk's summary.
#pragma once

#include "import/balance_check.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace importer {

// What a source is made of, in the clerk's words: "linha"/"linhas" of a ".bbt" file,
// "transação"/"transações" of an OFX statement.
struct SourceUnit {
    QString one = QStringLiteral("linha");
    QString many = QStringLiteral("linhas");
};

// The entries of one account an import stored: how many, and the first and last of their days.
struct StoredSpan {
    int entries = 0;
    QDate first, last;

    void add(const QDate& day) { merge({1, day, day}); }
    void merge(const StoredSpan& other) {
        entries += other.entries;
        if (!first.isValid() || other.first < first) first = other.first;
        if (!last.isValid() || other.last > last) last = other.last;
    }
};

struct ImportResult {
    QString sourceName;
    SourceUnit unit;
    int lines = 0;       // lines of the file (the blank end not counted), or transactions
    int stored = 0;      // entries stored and committed
    int duplicates = 0;  // entries already in the table, skipped
    int balances = 0;    // the bank's balance lines, never stored
    // Transactions whose bank id was no identity ("0", zeros, repeated, or another
    // transaction's): told apart by their values instead.
    int ignoredFitids = 0;
    std::vector<AccountBalanceCheck> balanceChecks;
    // Stopped by the user before this line or transaction (1-based); 0 when the source was read
    // to its end.
    int stoppedAtLine = 0;
    // Committed entries only, by account key.
    std::map<QString, StoredSpan> storedByAccount;
};

// Rows each clean-up delete removed.
struct CleanupResult {
    int visanet = 0;   // "Visanet-Função Crédito" credits of branch 0000
    int cobranca = 0;  // "Cobrança" credits of other branches
};

}  // namespace importer
