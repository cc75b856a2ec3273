// An OFX statement file as a source of the import: read and checked whole when opened, so a file
// that is not a complete bank statement stores nothing; then read again, its transactions handed
// out one by one. Memory holds a chunk of the file and the transactions of that chunk, whatever
// the file's size.
#pragma once

#include "import/ofx_document.h"
#include "import/ofx_statement.h"
#include "import/ofx_text.h"
#include "import/reading_progress.h"
#include "import/statement_reader.h"

#include <deque>
#include <memory>

class QFile;
class QIODevice;

namespace importer {

// True when the file's first bytes are OFX. Only a regular file is looked into; anything else is
// left to the ".bbt" reader, which says what it is. A file named ".ofx" whose bytes are not OFX
// throws platform::AppError saying so.
bool isOfxFile(const QString& path);

class OfxReader : public StatementReader {
public:
    // Throws platform::AppError naming the file for anything that is not a complete bank
    // statement, and ReadingStopped when the user stops it.
    explicit OfxReader(const QString& path, const ReadingProgress& progress = {});
    // Reads from `device`, which must be able to seek to its start; `name` is for messages.
    OfxReader(QIODevice& device, const QString& name, const ReadingProgress& progress = {});
    ~OfxReader() override;

    QString sourceName() const override { return name_; }
    int lineCount() const override { return statement_.transactionCount(); }
    std::optional<StatementItem> next() override;
    // "Transação 3 (FITID "X1") de extrato.ofx"
    QString itemName(int line) const override;
    QString itemName(int line, const QString& fitid) const override;
    SourceUnit unit() const override { return {QStringLiteral("transação"), QStringLiteral("transações")}; }

    const ofx::Statement& statement() const { return statement_; }

private:
    OfxReader(std::unique_ptr<QFile> file, QIODevice* device, const QString& name, const ReadingProgress& progress);
    void check(const ReadingProgress& progress);
    ofx::Statement readOnce(ofx::Form form, const ReadingProgress& progress, qint64 before, qint64 total);

    std::unique_ptr<QFile> file_;
    QIODevice& device_;
    QString name_;
    ofx::Coding coding_ = ofx::Coding::Windows1252;
    ofx::Form form_ = ofx::Form::Sgml;
    ofx::Statement statement_;

    // The second reading.
    std::unique_ptr<ofx::TextChunks> chunks_;
    std::unique_ptr<ofx::StatementCollector> collector_;
    std::unique_ptr<ofx::DocumentReader> document_;
    std::deque<ofx::Transaction> ready_;
    bool ended_ = false;
    ofx::Transaction last_;
};

}  // namespace importer
