// A report definition: paper, margins, title and one band of each kind.
#pragma once

#include "report/report_band.h"

#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <array>

namespace report {

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(const QString& name, QObject* parent = nullptr);

    // Millimetres; Letter portrait with 10 mm margins unless set otherwise.
    QSizeF paperSize() const { return paperSize_; }
    void setPaperSize(QSizeF mm) { paperSize_ = mm; }
    QMarginsF margins() const { return margins_; }
    void setMargins(QMarginsF mm) { margins_ = mm; }
    // Bands start at the left margin; by default they span the space between the margins.
    double bandWidth() const;
    void setBandWidth(double mm) { bandWidth_ = mm; }

    // Given to the print job and the PDF document.
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // The band of that kind, or nullptr.
    ReportBand* band(BandKind kind) const;

private:
    friend class ReportBand;
    void addBand(ReportBand* band);

    QSizeF paperSize_{215.9, 279.4};
    QMarginsF margins_{10, 10, 10, 10};
    double bandWidth_ = 0;
    QString title_;
    std::array<ReportBand*, kBandKinds> bands_{};
};

}  // namespace report
