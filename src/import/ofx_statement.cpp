// The bank statements of an OFX file, strict about the amounts and dates of transactions (a value
// the reader would have to guess at refuses the whole file, so nothing half-read is stored) and
// lenient about the bank's balance, which is only reported.
#include "import/ofx_statement.h"

#include "import/ofx_values.h"
#include "platform/app_error.h"
#include "platform/text_values.h"
#include "store/statement_domain.h"

#include <QRegularExpression>
#include <cmath>

namespace ofx {
namespace {

// Both widths count UTF-16 units, as QString does. A longer document number or history is cut to
// fit, while a FITID over its own limit refuses the file.
constexpr qsizetype kDocumentWidth = 20;
constexpr qsizetype kHistoryWidth = 30;
// The most OFX allows, and what the FITID table holds.
constexpr qsizetype kFitidWidth = 255;

const QString kBank = QStringLiteral("STMTRS");
const QString kCard = QStringLiteral("CCSTMTRS");
const QString kInvestment = QStringLiteral("INVSTMTRS");
const QString kTransaction = QStringLiteral("STMTTRN");
const QString kAccount = QStringLiteral("BANKACCTFROM");
const QString kLedger = QStringLiteral("LEDGERBAL");

bool isStatement(const QString& name) { return name == kBank || name == kCard || name == kInvestment; }

// Statements open on the path; a statement inside another one is not read.
bool insideStatement(const Path& path, std::size_t below) {
    // `below` is a number of elements counted from the root, not an index: with 1, only path[0] is
    // tested.
    return std::any_of(path.begin(), path.begin() + std::ptrdiff_t(below), isStatement);
}

QString firstNonEmpty(std::initializer_list<QString> values) {
    for (const QString& value : values)
        if (!value.isEmpty()) return value;
    return {};
}

}  // namespace

QString transactionName(const Transaction& transaction, const QString& fileName) {
    const QString which = transaction.fitid.isEmpty()
                              ? QStringLiteral("sem FITID")
                              : QStringLiteral("FITID ") + platform::quotedValue(transaction.fitid);
    return QStringLiteral("Transação %1 (%2) de %3").arg(transaction.position).arg(which, fileName);
}

int Statement::transactionCount() const {
    int count = 0;
    for (const AccountStatement& account : accounts) count += account.transactions;
    return count;
}

// An empty `transactionRead` is allowed: transactions are still read, checked and counted, just
// not handed on. `accounts` is kept as a pointer, so the list must outlive the collector.
StatementCollector::StatementCollector(const QString& fileName, std::function<void(Transaction&&)> transactionRead,
                                       const QList<AccountStatement>* accounts)
    : fileName_(fileName), transactionRead_(std::move(transactionRead)), known_(accounts) {}

// The file name is put in here because OfxReader passes on the message of a plain AppError as it
// stands and adds the name only to a DocumentError.
platform::AppError StatementCollector::fileError(const QString& what) const {
    return platform::AppError(QStringLiteral("Arquivo %1: %2").arg(fileName_, what));
}

bool StatementCollector::isRecord(QStringView name) const {
    return name == kTransaction || name == kAccount || name == kLedger;
}

void StatementCollector::opened(const QString& name, int line, const Path& path) {
    // The path already ends with the element being opened, so the last place is left out of the
    // test; otherwise every statement would seem to be inside itself. A nested statement is
    // neither counted nor given an account of its own.
    if (!isStatement(name) || insideStatement(path, path.size() - 1)) return;
    if (name == kCard) ++result_.cardStatements;
    if (name == kInvestment) ++result_.investmentStatements;
    if (name != kBank) return;
    AccountStatement account;
    account.line = line;
    // Accounts are matched between the two readings by order: the first STMTRS sees size 0 and
    // takes known account 0, the second takes account 1. A statement beyond the known ones keeps
    // an empty account and is refused when it closes.
    const qsizetype index = result_.accounts.size();
    if (known_ && index < known_->size()) {
        account.ag = known_->at(index).ag;
        account.conta = known_->at(index).conta;
    }
    result_.accounts << account;
    inBankStatement_ = true;
}

void StatementCollector::closed(const QString& name, const Path& path) {
    // Unlike in opened(), the path here must no longer hold the closing element, so all of it is
    // tested. The end of a nested STMTRS therefore leaves the outer statement open.
    if (name != kBank || !inBankStatement_ || insideStatement(path, path.size())) return;
    inBankStatement_ = false;
    const AccountStatement& account = result_.accounts.back();
    // This can be checked only at the end, because BANKACCTFROM may come after the transactions.
    if (account.conta.isEmpty())
        throw fileError(QStringLiteral("o extrato da linha %1 não diz a conta (ACCTID).").arg(account.line));
}

// The pointer goes into the list of accounts, so it must not be kept past the next STMTRS, whose
// append may move the elements.
AccountStatement* StatementCollector::currentAccount() { return inBankStatement_ ? &result_.accounts.back() : nullptr; }

void StatementCollector::record(Element&& record, const Path& path) {
    AccountStatement* account = currentAccount();
    if (!account) return;
    // The statement is the innermost one open: a card statement's transactions are not the bank's.
    const auto statement = std::find_if(path.rbegin(), path.rend(), isStatement);
    if (statement == path.rend() || *statement != kBank) return;
    // With the path OFX, BANKMSGSRSV1, STMTTRNRS, STMTRS, BANKTRANLIST the depth is 4, so path[4]
    // is the element just below the statement. The path does not include the record itself.
    const auto depth = std::size_t(path.rend() - statement);  // elements up to and with the statement
    if (record.name == kTransaction) {
        // The size is tested first, since a transaction directly under the statement has no
        // path[depth]. A STMTTRN passed over here takes no position either.
        if (path.size() <= depth || path[depth] != u"BANKTRANLIST") return;
        Transaction transaction = readTransaction(record, *account);
        ++account->transactions;
        if (transactionRead_) transactionRead_(std::move(transaction));
    } else if (path.size() == depth) {
        // A second reading keeps the account the first one found, wherever it stands in the statement.
        if (record.name == kAccount && !known_) readAccount(record, *account);
        if (record.name == kLedger) readLedger(record, *account);
    }
}

void StatementCollector::recordWithoutEnd(const Element& record) {
    if (record.name != kTransaction) return;
    Transaction transaction;
    // position_ still stands at the last transaction that was read: after two of them, the
    // unfinished one is named as number 3.
    transaction.position = position_ + 1;
    transaction.fitid = record.childText(u"FITID");
    throw platform::AppError(QStringLiteral("%1: a transação começa na linha %2 e não tem fim (</STMTTRN>).")
                                 .arg(transactionName(transaction, fileName_))
                                 .arg(record.line));
}

void StatementCollector::readAccount(const Element& from, AccountStatement& account) const {
    const QString acctid = from.childText(u"ACCTID");
    account.ag = from.childText(u"BRANCHID");
    account.conta = acctid;
    if (account.ag.isEmpty()) {
        // Used only without a BRANCHID: "1234/56789-0" gives branch 1234 and account 56789-0, and
        // "1234 / 567" gives 1234 and 567. With no separator, or nothing before it, the account
        // stays whole and the branch empty.
        static const QRegularExpression branchAndAccount(QStringLiteral("^([^/ ]+)[/ ]+(\\S.*)$"));
        const QRegularExpressionMatch match = branchAndAccount.match(acctid);
        if (match.hasMatch()) {
            account.ag = match.captured(1);
            account.conta = match.captured(2);
        }
    }
}

Transaction StatementCollector::readTransaction(const Element& element, const AccountStatement& account) {
    Transaction transaction;
    // The position advances before any check, so that a refusal names the transaction at fault. It
    // runs on across accounts and is not reset at a new statement.
    transaction.position = ++position_;
    transaction.fitid = element.childText(u"FITID");
    // Builds the error and leaves the throw to the caller. It reads `transaction` by reference, so
    // the position and FITID must be set before its first use.
    const auto refuse = [&](const QString& what) {
        return platform::ConversionError(QStringLiteral("%1: %2.").arg(transactionName(transaction, fileName_), what));
    };
    // Refused and not cut, since two different identifiers could become equal once cut. 255
    // characters still pass.
    if (transaction.fitid.size() > kFitidWidth)
        throw refuse(QStringLiteral("FITID com mais de %1 caracteres").arg(kFitidWidth));
    importer::StatementEntry& entry = transaction.entry;
    entry.ag = account.ag;
    entry.conta = account.conta;
    entry.ago = QStringLiteral("0000");

    const QString posted = element.childText(u"DTPOSTED");
    if (posted.isEmpty()) throw refuse(QStringLiteral("data (DTPOSTED) ausente"));
    const std::optional<QDate> date = readDate(posted);
    if (!date) throw refuse(QStringLiteral("data (DTPOSTED) inválida %1").arg(platform::quotedValue(posted)));
    entry.data = *date;

    const QString amountText = element.childText(u"TRNAMT");
    if (amountText.isEmpty()) throw refuse(QStringLiteral("valor (TRNAMT) ausente"));
    const AmountReading amount = readAmount(amountText);
    if (amount.problem != AmountProblem::None)
        throw refuse(amountProblemText(QStringLiteral("valor (TRNAMT)"), amountText, amount.problem));
    // The sign moves into SITUACAO: -150.25 becomes 150.25 with debit, and zero counts as credit.
    entry.valor = std::abs(amount.value);
    entry.situacao = (amount.value < 0 ? store::situation::kDebit : store::situation::kCredit).toString();

    // The cut comes after the choice, so a long CHECKNUM still wins over a short REFNUM. Only the
    // entry is cut; transaction.fitid stays whole.
    entry.documento = firstNonEmpty({element.childText(u"CHECKNUM"), element.childText(u"REFNUM"), transaction.fitid})
                          .left(kDocumentWidth);
    entry.historico = firstNonEmpty({element.childText(u"MEMO"), element.childText(u"NAME")});
    if (entry.historico.size() > kHistoryWidth) {
        // Trimmed after the cut, because the cut may fall just after a blank; the result can then
        // be shorter than 30 characters.
        entry.historico = entry.historico.first(kHistoryWidth).trimmed();
        ++result_.shortenedHistories;
    }
    return transaction;
}

// Leaves exactly one of `ledger` and `unreadableLedger` filled, so the summary prints one line for
// the balance. A later unreadable block also replaces an earlier balance that was read.
void StatementCollector::readLedger(const Element& ledger, AccountStatement& account) const {
    const QString amountText = ledger.childText(u"BALAMT");
    const QString dateText = ledger.childText(u"DTASOF");
    const AmountReading amount = readBalanceAmount(amountText);
    const std::optional<QDate> date = readDate(dateText);
    // A statement has one balance; should the bank write several, the last one counts.
    if (amount.problem == AmountProblem::None && date) {
        account.ledger = LedgerBalance{amount.value, *date};
        account.unreadableLedger.clear();
        return;
    }
    account.ledger.reset();
    account.unreadableLedger =
        QStringLiteral("BALAMT %1, DTASOF %2").arg(platform::quotedValue(amountText), platform::quotedValue(dateText));
}

// Moves the result out, so it may be called only once, after the last element. One bank statement
// is enough, even with no transactions; the card and investment counts beside it then go to the
// summary.
Statement StatementCollector::finish() {
    if (result_.accounts.isEmpty()) {
        const bool card = result_.cardStatements > 0, investment = result_.investmentStatements > 0;
        if (card && investment)
            throw fileError(
                QStringLiteral("é um extrato de cartão de crédito e de investimentos, não de conta bancária."));
        if (card) throw fileError(QStringLiteral("é um extrato de cartão de crédito, não de conta bancária."));
        if (investment) throw fileError(QStringLiteral("é um extrato de investimentos, não de conta bancária."));
        throw fileError(QStringLiteral("não contém extrato de conta bancária."));
    }
    return std::move(result_);
}

}  // namespace ofx
