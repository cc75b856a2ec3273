// A band of a report: a horizontal strip of elements printed at one moment of the report
// (page header, group header, detail line, group footer, summary, page footer).
#pragma once

#include <QObject>
#include <QVariant>
#include <functional>
#include <vector>

namespace report {

class Report;
class ReportElement;

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
inline constexpr int kBandKinds = 6;

class ReportBand : public QObject {
    Q_OBJECT
public:
    // `height` in millimetres; 0 hides the band.
    ReportBand(const QString& name, BandKind kind, double height, Report* report);

    BandKind kind() const { return kind_; }
    double height() const { return height_; }
    void setHeight(double mm) { height_ = mm; }
    bool visible() const { return height_ > 0; }

    // A line along the band's top edge.
    bool topLine() const { return topLine_; }
    void setTopLine(bool on) { topLine_ = on; }

    // Group header: printed again at the top of a page on which its group goes on, with its
    // continuation marks (ContinuedMark elements) shown.
    bool repeatedOnNewPage() const { return repeatedOnNewPage_; }
    void setRepeatedOnNewPage(bool on) { repeatedOnNewPage_ = on; }

    // Group header: the key of the current row; a new group starts whenever it changes.
    const std::function<QVariant()>& groupExpression() const { return groupExpression_; }
    void setGroupExpression(std::function<QVariant()> key) { groupExpression_ = std::move(key); }

    // In creation order, which is also the painting order.
    const std::vector<ReportElement*>& elements() const { return elements_; }

private:
    friend class ReportElement;
    void addElement(ReportElement* element) { elements_.push_back(element); }

    BandKind kind_;
    double height_;
    bool topLine_ = false;
    bool repeatedOnNewPage_ = false;
    std::function<QVariant()> groupExpression_;
    std::vector<ReportElement*> elements_;
};

}  // namespace report
