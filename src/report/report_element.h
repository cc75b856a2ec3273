// A report element: a label, a field of the current row, a running sum or a system value,
// placed in millimetres on its band.
#pragma once

#include "report/report_font.h"

#include <QObject>
#include <QString>
#include <functional>
#include <variant>

namespace report {

class ReportBand;

enum class Align { Left, Center, Right };

// PageOfPages: "2 de 3".
enum class SystemValue { PreparedAt, PageNumber, PageOfPages };

// What an element prints.
struct Caption {};  // its text
struct RowField {   // a value of the row the report is at
    std::function<QString()> value;
};
struct RunningSum {  // a sum over the rows since its band last had its turn: per group in a group
                     // footer, per page in a page footer, over the whole report in the summary
    std::function<double()> term;
    std::function<QString(double)> format;
};
struct SystemData {  // its text followed by the value
    SystemValue value;
};
struct ContinuedMark {};  // its text, only where its band is printed again because its group goes
                          // on from the page before
using Content = std::variant<Caption, RowField, RunningSum, SystemData, ContinuedMark>;

struct ElementFormat {
    // Millimetres from the band's top-left corner. With an auto width the text's own width
    // replaces `width`, and the edge that the alignment names stays where the design put it: the
    // left edge, the right edge (left + width) or the centre.
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;  // 0: the font's line height
    bool autoWidth = false;
    bool centerOnBand = false;
    Align align = Align::Left;
    Font font;
    bool transparent = false;
};

class ReportElement : public QObject {
    Q_OBJECT
public:
    ReportElement(const QString& name, ReportBand* band, const ElementFormat& format, Content content = Caption{});

    ReportBand* band() const { return band_; }
    const ElementFormat& format() const { return format_; }
    const Content& content() const { return content_; }

    // The caption, or the prefix of a system value.
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

private:
    ReportBand* band_;
    ElementFormat format_;
    Content content_;
    QString text_;
};

}  // namespace report
