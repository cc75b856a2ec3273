// Report bands register with their report on creation.
#include "report/report_band.h"

#include "report/report.h"

namespace report {

ReportBand::ReportBand(const QString& name, BandKind kind, double height, Report* report)
    : QObject(report), kind_(kind), height_(height) {
    setObjectName(name);
    report->addBand(this);
}

}  // namespace report
