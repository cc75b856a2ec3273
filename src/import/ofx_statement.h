// What an OFX file holds for the import, gathered as its elements are read: its bank statements
// (accounts, the bank's balance, how many transactions), the statements it leaves out, and each
// transaction as a statement entry, or a refusal that names the file and the transaction.
#pragma once

#include "import/ofx_document.h"
#include "import/statement_file.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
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
    int line = 0;  // of its STMTRS
    int transactions = 0;
    std::optional<LedgerBalance> ledger;
    // What the bank wrote where its balance could not be read; empty when it was, or there is none.
    QString unreadableLedger;
    QString accountKey() const { return ag + QStringLiteral(" - ") + conta; }
};

struct Statement {
    QList<AccountStatement> accounts;
    int shortenedHistories = 0;  // MEMO or NAME cut to the column's width
    int cardStatements = 0;      // credit-card statements, never imported
    int investmentStatements = 0;
    int transactionCount() const;
};

// How messages name a transaction: "Transação 3 (FITID "X1") de extrato.ofx".
QString transactionName(const Transaction& transaction, const QString& fileName);

// The handler of a document's elements that reads its bank statements. Each transaction becomes
// an entry: AG BRANCHID, CONTA ACCTID (when BRANCHID is missing or empty and ACCTID reads
// "branch/account" or "branch account", it is split at the first "/" or blank); DATA the date of
// DTPOSTED as the bank wrote it, that is in the statement's own time zone; DOCUMENTO CHECKNUM,
// else REFNUM, else FITID, cut to 20 characters; HISTORICO MEMO, else NAME, cut to 30; VALOR the
// amount without sign, SITUACAO "D" when TRNAMT is negative, else "C"; AGO "0000".
//
// Throws platform::AppError naming `fileName`, and the transaction's position and FITID where one
// is at fault, for a missing account, a bad amount or date, a transaction without its end. The
// bank's balance block never refuses a file: what cannot be read is said in the summary.
class StatementCollector : public DocumentHandler {
public:
    // `transactionRead` gets every bank transaction, in file order. `accounts` are those a first
    // reading of the same file found, so that a transaction before its account's BANKACCTFROM
    // gets it all the same; without them the entries have no account.
    StatementCollector(const QString& fileName, std::function<void(Transaction&&)> transactionRead,
                       const QList<AccountStatement>* accounts = nullptr);

    // After the whole document: throws when it holds no bank statement.
    Statement finish();

    bool isRecord(QStringView name) const override;
    void opened(const QString& name, int line, const Path& path) override;
    void closed(const QString& name, const Path& path) override;
    void record(Element&& record, const Path& path) override;
    void recordWithoutEnd(const Element& record) override;

    platform::AppError fileError(const QString& what) const;

private:
    void readAccount(const Element& from, AccountStatement& account) const;
    Transaction readTransaction(const Element& element, const AccountStatement& account);
    void readLedger(const Element& ledger, AccountStatement& account) const;
    AccountStatement* currentAccount();

    const QString fileName_;
    std::function<void(Transaction&&)> transactionRead_;
    const QList<AccountStatement>* known_;
    Statement result_;
    bool inBankStatement_ = false;
    int position_ = 0;
};

}  // namespace ofx
