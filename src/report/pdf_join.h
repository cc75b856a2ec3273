// Several PDF documents joined page by page into one.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace report {

// Their pages in order, titled `title`, written to `device`; the page streams are copied as they
// are, not decoded. Throws std::runtime_error (a document qpdf cannot read, a failed write).
void joinPdfDocuments(const std::vector<QByteArray>& documents, const QString& title, QIODevice& device);

}  // namespace report
