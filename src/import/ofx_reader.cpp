// The OFX file is small (a bank's export of weeks or months), so it is read whole: a refusal must
// come before anything is stored.
#include "import/ofx_reader.h"

#include "import/ofx_document.h"
#include "import/regular_file.h"
#include "platform/app_error.h"

#include <QFile>
#include <QFileInfo>

namespace importer {

bool isOfxFile(const QString& path) {
    try {
        return ofx::looksLikeOfx(openRegularFile(path)->read(4096));
    } catch (const platform::AppError&) {
        return false;
    }
}

OfxReader::OfxReader(const QString& path) : name_(QFileInfo(path).fileName()) {
    // The refusal keeps its kind for the error log.
    const QString nothingStored = QStringLiteral(" Nada foi gravado.");
    try {
        statement_ = ofx::readOfxStatement(openRegularFile(path)->readAll(), name_);
    } catch (const platform::ConversionError& error) {
        throw platform::ConversionError(error.message() + nothingStored);
    } catch (const platform::AppError& error) {
        throw platform::AppError(error.message() + nothingStored);
    }
    for (const ofx::AccountStatement& account : statement_.accounts)
        for (const ofx::Transaction& transaction : account.transactions) transactions_.push_back(&transaction);
}

std::optional<StatementItem> OfxReader::next() {
    if (next_ >= transactions_.size()) return std::nullopt;
    const ofx::Transaction& transaction = *transactions_[next_++];
    return StatementItem{StatementItem::Kind::Entry, transaction.entry, transaction.fitid};
}

QString OfxReader::itemName(int line) const {
    return line >= 1 && line <= lineCount() ? ofx::transactionName(*transactions_[line - 1], name_)
                                            : StatementReader::itemName(line);
}

}  // namespace importer
