// Test lookups in a page model: the texts an element printed, the bands a page holds.
#pragma once

#include "qstring_printer.h"  // readable failure messages for texts and lists of texts
#include "report/page_model.h"

#include <QStringList>
#include <vector>

namespace reporttest {

// Walks a prepared page model and pulls out what the tests compare: an element's text items, their
// strings, the band names, or a whole page as lines of text. The model-wide lookups go through the
// pages in order, so results keep the order in which the model stores them, and an element that
// printed nothing gives an empty list. Strings are copied out, but itemsOf returns pointers into
// the model itself, so the model must outlive them and stay unchanged while they are used.
inline std::vector<const report::TextItem*> itemsOf(const report::PageModel& model, const QString& element) {
    std::vector<const report::TextItem*> items;
    for (const report::Page& page : model.pages)
        for (const report::TextItem& item : page.texts)
            if (item.element == element) items.push_back(&item);
    return items;
}

inline QStringList textsOf(const report::Page& page, const QString& element) {
    QStringList texts;
    for (const report::TextItem& item : page.texts)
        if (item.element == element) texts << item.text;
    return texts;
}

// Joins the pages' lists into one flat list, so a result no longer tells which page a text came
// from.
inline QStringList textsOf(const report::PageModel& model, const QString& element) {
    QStringList texts;
    for (const report::Page& page : model.pages) texts << textsOf(page, element);
    return texts;
}

inline QStringList bandNames(const report::Page& page) {
    QStringList names;
    for (const report::BandItem& band : page.bands) names << band.band;
    return names;
}

inline QStringList bandNames(const report::PageModel& model) {
    QStringList names;
    for (const report::Page& page : model.pages) names << bandNames(page);
    return names;
}

// Everything a page holds, one line per band, text and line, for comparing pages whole.
inline QStringList describe(const report::Page& page) {
    // Twelve significant digits hide the rounding noise of positions computed along different
    // paths, yet keep real differences: 297 - 10 - 5.29 prints as 281.71.
    auto rect = [](const QRectF& r) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.x(), 0, 'g', 12)
            .arg(r.y(), 0, 'g', 12)
            .arg(r.width(), 0, 'g', 12)
            .arg(r.height(), 0, 'g', 12);
    };
    QStringList lines;
    for (const report::BandItem& band : page.bands)
        lines << QStringLiteral("band %1 %2").arg(band.band, rect(band.rect));
    for (const report::TextItem& item : page.texts)
        lines << QStringLiteral("text %1 \"%2\" %3 %4%5%6")
                     .arg(item.element, item.text, rect(item.rect), item.font.family)
                     .arg(item.clip ? " clip" : "")
                     .arg(item.background ? " background" : "");
    // These coordinates use arg's default of six significant digits, coarser than the rectangles
    // above.
    for (const report::LineItem& line : page.lines)
        lines << QStringLiteral("line %1,%2 %3,%4 %5")
                     .arg(line.line.x1())
                     .arg(line.line.y1())
                     .arg(line.line.x2())
                     .arg(line.line.y2())
                     .arg(line.width);
    return lines;
}

}  // namespace reporttest
