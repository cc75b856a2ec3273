// The report as a PDF file: pages painted on several threads into parts of the document, which
// are then joined into one file.
#pragma once

#include "report/page_painter.h"

#include <QString>

namespace report {

// Lays out the pages in turn on the calling thread (they read the rows), paints them on worker
// threads and joins their parts; the file is replaced only once it is complete, and a stop leaves
// no file under the name (and an earlier one untouched). `progress` hears of the pages painted,
// at least every few tens of milliseconds, on the calling thread; false stops it. False when
// stopped.
bool writePdf(const PageSource& pages, const QString& path, const PageProgress& progress = {});

}  // namespace report
