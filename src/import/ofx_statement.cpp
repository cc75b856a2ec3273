// The bank statement of an OFX file: every STMTRS of the file, strict about amounts and dates
// (a value the reader would have to guess at refuses the whole file, so nothing half-read is stored).
#include "import/ofx_statement.h"

#include "import/ofx_document.h"
#include "platform/app_error.h"
#include "platform/text_values.h"
#include "store/statement_domain.h"

#include <QRegularExpression>

namespace ofx {
namespace {

constexpr qsizetype kDocumentWidth = 20;
constexpr qsizetype kHistoryWidth = 30;
// The most OFX allows, and what the FITID table holds.
constexpr qsizetype kFitidWidth = 255;

// "20240312", "20240312100000", "20240312100000.000[-3:BRT]": the first eight digits are the date
// in the zone the bank wrote it in.
std::optional<QDate> readDate(const QString& value) {
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(\d{4}(\d{2}(\.\d{1,3})?)?)?(\[[^\]]*\])?$)"));
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// A decimal point or comma, no thousands separators: "1.234,56" would be a guess.
std::optional<double> readAmount(const QString& value) {
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    if (!form.match(value).hasMatch()) return std::nullopt;
    return QString(value).replace(u',', u'.').toDouble();
}

class StatementReader {
public:
    explicit StatementReader(const QString& fileName) : fileName_(fileName) {}

    Statement read(const Element& ofx) {
        if (!ofx.descendants(u"CCSTMTRS").empty())
            throw fileError(QStringLiteral("é um extrato de cartão de crédito, não de conta bancária."));
        for (const Element* statement : ofx.descendants(u"STMTRS")) result_.accounts << readAccount(*statement);
        if (result_.accounts.isEmpty()) throw fileError(QStringLiteral("não contém extrato de conta bancária."));
        return std::move(result_);
    }

    platform::AppError fileError(const QString& what) const {
        return platform::AppError(QStringLiteral("Arquivo %1: %2").arg(fileName_, what));
    }

private:
    AccountStatement readAccount(const Element& statement) {
        const Element* from = statement.child(u"BANKACCTFROM");
        const QString acctid = from ? from->childText(u"ACCTID") : QString();
        if (acctid.isEmpty())
            throw fileError(QStringLiteral("o extrato da linha %1 não diz a conta (ACCTID).").arg(statement.line));
        AccountStatement account;
        account.ag = from->childText(u"BRANCHID");
        account.conta = acctid;
        if (account.ag.isEmpty()) {
            static const QRegularExpression branchAndAccount(QStringLiteral("^([^/ ]+)[/ ]+(\\S.*)$"));
            const QRegularExpressionMatch match = branchAndAccount.match(acctid);
            if (match.hasMatch()) {
                account.ag = match.captured(1);
                account.conta = match.captured(2);
            }
        }
        if (const Element* list = statement.child(u"BANKTRANLIST"))
            for (const Element* transaction : list->descendants(u"STMTTRN")) account.transactions << readTransaction(*transaction, account);
        if (const Element* ledger = statement.child(u"LEDGERBAL")) account.ledger = readLedger(*ledger);
        return account;
    }

    Transaction readTransaction(const Element& element, const AccountStatement& account) {
        Transaction transaction;
        transaction.position = ++position_;
        transaction.fitid = element.childText(u"FITID");
        if (transaction.fitid.size() > kFitidWidth)
            throw transactionError(transaction, QStringLiteral("FITID com mais de %1 caracteres").arg(kFitidWidth));
        importer::StatementEntry& entry = transaction.entry;
        entry.ag = account.ag;
        entry.conta = account.conta;
        entry.ago = QStringLiteral("0000");

        const QString posted = element.childText(u"DTPOSTED");
        const std::optional<QDate> date = readDate(posted);
        if (!date) throw transactionError(transaction, QStringLiteral("data (DTPOSTED) inválida %1").arg(platform::quotedValue(posted)));
        entry.data = *date;

        const QString amountText = element.childText(u"TRNAMT");
        const std::optional<double> amount = readAmount(amountText);
        if (!amount) throw transactionError(transaction, QStringLiteral("valor (TRNAMT) inválido %1").arg(platform::quotedValue(amountText)));
        entry.valor = std::abs(*amount);
        entry.situacao = (*amount < 0 ? store::situation::kDebit : store::situation::kCredit).toString();

        entry.documento = firstNonEmpty({element.childText(u"CHECKNUM"), element.childText(u"REFNUM"), transaction.fitid}).left(kDocumentWidth);
        entry.historico = firstNonEmpty({element.childText(u"MEMO"), element.childText(u"NAME")});
        if (entry.historico.size() > kHistoryWidth) {
            entry.historico = entry.historico.first(kHistoryWidth).trimmed();
            ++result_.shortenedHistories;
        }
        return transaction;
    }

    LedgerBalance readLedger(const Element& ledger) const {
        const QString amountText = ledger.childText(u"BALAMT");
        const QString dateText = ledger.childText(u"DTASOF");
        const std::optional<double> amount = readAmount(amountText);
        if (!amount) throw fileError(QStringLiteral("saldo (BALAMT) inválido %1 na linha %2.").arg(platform::quotedValue(amountText)).arg(ledger.line));
        const std::optional<QDate> date = readDate(dateText);
        if (!date) throw fileError(QStringLiteral("data do saldo (DTASOF) inválida %1 na linha %2.").arg(platform::quotedValue(dateText)).arg(ledger.line));
        return {*amount, *date};
    }

    platform::ConversionError transactionError(const Transaction& transaction, const QString& what) const {
        return platform::ConversionError(QStringLiteral("%1: %2.").arg(transactionName(transaction, fileName_), what));
    }

    static QString firstNonEmpty(std::initializer_list<QString> values) {
        for (const QString& value : values)
            if (!value.isEmpty()) return value;
        return {};
    }

    const QString fileName_;
    Statement result_;
    int position_ = 0;
};

}  // namespace

QString transactionName(const Transaction& transaction, const QString& fileName) {
    const QString which = transaction.fitid.isEmpty() ? QStringLiteral("sem FITID") : QStringLiteral("FITID ") + platform::quotedValue(transaction.fitid);
    return QStringLiteral("Transação %1 (%2) de %3").arg(transaction.position).arg(which, fileName);
}

int Statement::transactionCount() const {
    int count = 0;
    for (const AccountStatement& account : accounts) count += int(account.transactions.size());
    return count;
}

Statement readOfxStatement(const QByteArray& bytes, const QString& fileName) {
    StatementReader reader(fileName);
    Element document;
    try {
        document = readOfxDocument(bytes);
    } catch (const platform::AppError& error) {
        throw reader.fileError(QStringLiteral("não é um arquivo OFX legível: %1").arg(error.message()));
    }
    return reader.read(document);
}

}  // namespace ofx
