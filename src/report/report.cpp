// Report definition: paper and the bands by kind.
#include "report/report.h"

#include "report/report_band.h"

#include <stdexcept>

namespace report {

Report::Report(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

double Report::bandWidth() const {
    if (bandWidth_ > 0) return bandWidth_;
    return paperSize_.width() - margins_.left() - margins_.right();
}

ReportBand* Report::band(BandKind kind) const { return bands_[static_cast<std::size_t>(kind)]; }

void Report::addBand(ReportBand* band) {
    ReportBand*& slot = bands_[static_cast<std::size_t>(band->kind())];
    // A second band of a kind would be silently ignored by the layout: a design error.
    if (slot) throw std::logic_error("report: two bands of the same kind");
    slot = band;
}

}  // namespace report
