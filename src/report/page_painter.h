// Paints laid-out pages with QPainter on a printer, a print preview or a PDF file.
#pragma once

#include "report/page_model.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace report {

// The paper of the pages, portrait, without device margins: page coordinates start at the
// paper's corner.
QPageLayout pageLayoutFor(const PageModel& pages);
void setUpPrinter(QPrinter& printer, const PageModel& pages);

// Paints every page, each after a new page of the device but the first. Nothing is painted for
// a report without pages.
void paintPages(const PageModel& pages, QPagedPaintDevice& device);

// Writes the pages as a PDF document; the file is replaced only once it is complete.
void writePdf(const PageModel& pages, const QString& path);

}  // namespace report
