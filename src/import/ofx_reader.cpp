// A refusal must come before anything is stored, yet a file of hundreds of megabytes must not be
// held in memory: the file is read twice, first to check it whole (keeping only its accounts and
// counts), then for the import, a chunk at a time.
#include "import/ofx_reader.h"

#include "import/regular_file.h"

#include <QFile>
#include <QFileInfo>

namespace importer {
namespace {

const QString kNothingStored = QStringLiteral(" Nada foi gravado.");

// The refusal keeps its kind for the error log.
[[noreturn]] void refuse(const platform::AppError& error, const QString& message) {
    if (dynamic_cast<const platform::ConversionError*>(&error))
        throw platform::ConversionError(message + kNothingStored);
    throw platform::AppError(message + kNothingStored);
}

}  // namespace

bool isOfxFile(const QString& path) {
    std::unique_ptr<QFile> file;
    try {
        file = openRegularFile(path);
    } catch (const platform::AppError&) {
        return false;
    }
    if (ofx::looksLikeOfx(ofx::startText(file->read(4096)))) return true;
    if (path.endsWith(QStringLiteral(".ofx"), Qt::CaseInsensitive))
        throw platform::AppError(
            QStringLiteral(
                "Arquivo %1: não é um arquivo OFX (não começa com o cabeçalho OFX nem tem o elemento <OFX>).")
                .arg(QFileInfo(path).fileName()) +
            kNothingStored);
    return false;
}

OfxReader::OfxReader(const QString& path, const ReadingProgress& progress)
    : OfxReader(openRegularFile(path), nullptr, QFileInfo(path).fileName(), progress) {}

OfxReader::OfxReader(QIODevice& device, const QString& name, const ReadingProgress& progress)
    : OfxReader(nullptr, &device, name, progress) {}

OfxReader::OfxReader(std::unique_ptr<QFile> file, QIODevice* device, const QString& name,
                     const ReadingProgress& progress)
    : file_(std::move(file)), device_(device ? *device : *file_), name_(name) {
    try {
        check(progress);
    } catch (const ReadingStopped&) {
        throw;
    } catch (const ofx::DocumentError& error) {
        refuse(error, QStringLiteral("Arquivo %1: não é um arquivo OFX legível: %2").arg(name_, error.message()));
    } catch (const platform::AppError& error) {
        refuse(error, error.message());
    }
    chunks_ = std::make_unique<ofx::TextChunks>(device_, coding_);
    collector_ = std::make_unique<ofx::StatementCollector>(
        name_, [this](ofx::Transaction&& transaction) { ready_.push_back(std::move(transaction)); },
        &statement_.accounts);
    document_ = std::make_unique<ofx::DocumentReader>(form_, *collector_);
}

OfxReader::~OfxReader() = default;

void OfxReader::check(const ReadingProgress& progress) {
    // The code page, then the document: two readings of the file.
    const qint64 total = 2 * device_.size();
    coding_ = ofx::scanCoding(device_, [&](qint64 bytes) { reportReading(progress, bytes, total, name_); });
    ofx::TextChunks start(device_, coding_);
    QString first;
    start.next(first);
    form_ = ofx::formOf(first);
    try {
        statement_ = readOnce(form_, progress, total / 2, total);
    } catch (const ofx::DocumentError& xmlError) {
        if (form_ != ofx::Form::Xml) throw;
        // Some banks put an XML declaration over values without end tags: what is not XML but
        // reads as SGML is taken so; a file that is neither gets the XML form's refusal.
        try {
            statement_ = readOnce(ofx::Form::Sgml, progress, total / 2, total);
            form_ = ofx::Form::Sgml;
        } catch (const ofx::DocumentError&) {
            throw xmlError;
        }
    }
}

ofx::Statement OfxReader::readOnce(ofx::Form form, const ReadingProgress& progress, qint64 before, qint64 total) {
    ofx::TextChunks chunks(device_, coding_);
    ofx::StatementCollector collector(name_, {});
    ofx::DocumentReader document(form, collector);
    for (QString text; chunks.next(text);) {
        document.add(text);
        reportReading(progress, before + chunks.bytesRead(), total, name_);
    }
    document.finish();
    return collector.finish();
}

std::optional<StatementItem> OfxReader::next() {
    try {
        while (ready_.empty() && !ended_) {
            QString text;
            if (chunks_->next(text)) {
                document_->add(text);
            } else {
                document_->finish();
                ended_ = true;
            }
        }
    } catch (const platform::AppError&) {
        throw platform::AppError(QStringLiteral("o arquivo mudou durante a importação e não pode mais ser lido."));
    }
    if (ready_.empty()) {
        if (last_.position < lineCount())
            throw platform::AppError(QStringLiteral("o arquivo mudou durante a importação (ficou mais curto)."));
        return std::nullopt;
    }
    last_ = std::move(ready_.front());
    ready_.pop_front();
    return StatementItem{StatementItem::Kind::Entry, last_.entry, last_.fitid};
}

QString OfxReader::itemName(int line) const {
    if (line == last_.position && line > 0) return ofx::transactionName(last_, name_);
    return QStringLiteral("Transação %1 de %2").arg(line).arg(name_);
}

QString OfxReader::itemName(int line, const QString& fitid) const {
    ofx::Transaction transaction;
    transaction.position = line;
    transaction.fitid = fitid;
    return ofx::transactionName(transaction, name_);
}

}  // namespace importer
