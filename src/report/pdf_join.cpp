// qpdf copies each page with the objects it uses into the new document.
#include "report/pdf_join.h"

#include <QIODevice>
#include <memory>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace report {
namespace {

// What qpdf writes goes straight to the device.
class DevicePipeline : public Pipeline {
public:
    // No next pipeline: this one ends the chain. The device must outlive it.
    explicit DevicePipeline(QIODevice& device) : Pipeline("file", nullptr), device_(device) {}
    void write(unsigned char const* data, size_t length) override {
        // A short write counts as a failure; the exception leaves through writer.write() to the
        // caller.
        if (device_.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            throw std::runtime_error("write failed");
    }
    // Nothing is buffered here, and closing the device is left to its owner.
    void finish() override {}

private:
    QIODevice& device_;
};

}  // namespace

void joinPdfDocuments(const std::vector<QByteArray>& documents, const QString& title, QIODevice& device) {
    QPDF joined;
    joined.setSuppressWarnings(true);
    joined.emptyPDF();
    QPDFPageDocumentHelper pages(joined);
    std::vector<std::unique_ptr<QPDF>> inputs;  // their objects are copied when the result is written
    for (const QByteArray& document : documents) {
        auto input = std::make_unique<QPDF>();
        input->setSuppressWarnings(true);
        // qpdf reads from these bytes without copying them, so `documents` must stay unchanged
        // until the result is written.
        input->processMemoryFile("part", document.constData(), std::size_t(document.size()));
        // False appends the page after those already there, which keeps the order of the
        // documents.
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages()) pages.addPage(page, false);
        inputs.push_back(std::move(input));
    }
    // Adding pages does not bring along the inputs' document information, so it is set anew, in
    // UTF-8 as qpdf expects.
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
    info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(title.toStdString()));
    joined.getTrailer().replaceKey("/Info", joined.makeIndirectObject(info));
    DevicePipeline out(device);
    QPDFWriter writer(joined);
    writer.setOutputPipeline(&out);
    // Together with the next setting, this passes the streams through without spending time on
    // unpacking and packing them again.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
}

}  // namespace report
