// Laid-out pages as plain data: placed texts, lines and bands in millimetres from the paper's
// top-left corner, ready to paint on any device and to inspect in tests.
#pragma once

#include "report/report_element.h"
#include "report/report_font.h"

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace report {

struct TextItem {
    QString element;  // objectName of the element that printed it
    QRectF rect;
    QString text;
    Font font;
    Align align = Align::Left;
    bool clip = false;        // a fixed width cuts a longer text; an auto width is the text's own
    bool background = false;  // a white background first: an opaque element over earlier texts
};

struct LineItem {
    QLineF line;
    double width = 0;
};

struct BandItem {
    QString band;  // objectName of the band
    QRectF rect;
};

struct Page {
    std::vector<BandItem> bands;  // in the order they were placed
    std::vector<TextItem> texts;  // painted in this order, backgrounds included
    std::vector<LineItem> lines;  // painted over the texts
};

struct PageModel {
    QString title;
    QSizeF paperSize;
    std::vector<Page> pages;
};

}  // namespace report
