// An OFX statement file as a source of the import: read and checked whole when opened, so a file
// that is not a complete bank statement stores nothing; then its transactions in file order.
#pragma once

#include "import/ofx_statement.h"
#include "import/statement_reader.h"

#include <vector>

namespace importer {

// True when the file's first bytes are OFX. Only a regular file is looked into; anything else is
// left to the ".bbt" reader, which says what it is.
bool isOfxFile(const QString& path);

class OfxReader : public StatementReader {
public:
    // Throws platform::AppError naming the file for anything that is not a complete bank statement.
    explicit OfxReader(const QString& path);

    QString sourceName() const override { return name_; }
    int lineCount() const override { return int(transactions_.size()); }
    std::optional<StatementItem> next() override;
    // "Transação 3 (FITID "X1") de extrato.ofx"
    QString itemName(int line) const override;
    SourceUnit unit() const override { return {QStringLiteral("transação"), QStringLiteral("transações")}; }

    const ofx::Statement& statement() const { return statement_; }

private:
    QString name_;
    ofx::Statement statement_;
    std::vector<const ofx::Transaction*> transactions_;
    std::size_t next_ = 0;
};

}  // namespace importer
