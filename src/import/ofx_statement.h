// Reading a bank's OFX statement file into statement entries: its accounts, their transactions
// and the bank's balance, or a refusal that names the file and the transaction.
#pragma once

#include "import/statement_file.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace ofx {

// One transaction as an entry of the statement table, with what identifies it in the file.
struct Transaction {
    importer::StatementEntry entry;
    QString fitid;     // whole, however long; empty when the bank gave none
    int position = 0;  // 1 for the first transaction of the file, counting every account
};

// LEDGERBAL: the bank's balance at the end of DTASOF.
struct LedgerBalance {
    double amount = 0;
    QDate date;
};

struct AccountStatement {
    QString ag, conta;
    QList<Transaction> transactions;
    std::optional<LedgerBalance> ledger;
    QString accountKey() const { return ag + QStringLiteral(" - ") + conta; }
};

struct Statement {
    QList<AccountStatement> accounts;
    int shortenedHistories = 0;  // MEMO or NAME cut to the column's width
    int transactionCount() const;
};

// How messages name a transaction: "Transação 3 (FITID "X1") de extrato.ofx".
QString transactionName(const Transaction& transaction, const QString& fileName);

// Each transaction becomes an entry: AG BRANCHID, CONTA ACCTID (when BRANCHID is missing or
// empty and ACCTID reads "branch/account" or "branch account", it is split at the first "/" or
// blank); DATA the date of DTPOSTED as the bank wrote it, that is in the statement's own time
// zone; DOCUMENTO CHECKNUM, else REFNUM, else FITID, cut to 20 characters; HISTORICO MEMO, else
// NAME, cut to 30; VALOR the amount without sign, SITUACAO "D" when TRNAMT is negative, else "C";
// AGO "0000".
//
// Throws platform::AppError naming `fileName`, and the transaction's position and FITID where
// one is at fault, for anything that is not a complete bank statement: a credit-card statement,
// a cut or malformed file, a missing account, a bad amount or date.
Statement readOfxStatement(const QByteArray& bytes, const QString& fileName);

}  // namespace ofx
