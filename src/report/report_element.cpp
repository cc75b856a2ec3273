// Report elements register with their band on creation.
#include "report/report_element.h"

#include "report/report_band.h"

namespace report {

ReportElement::ReportElement(const QString& name, ReportBand* band, const ElementFormat& format, Content content)
    : QObject(band), band_(band), format_(format), content_(std::move(content)) {
    setObjectName(name);
    band->addElement(this);
}

}  // namespace report
