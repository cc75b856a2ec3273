// Test lookups in a page model: the texts an element printed, the bands a page holds.
#pragma once

#include "qstring_printer.h"  // readable failure messages for texts and lists of texts
#include "report/page_model.h"

#include <QStringList>
#include <vector>

namespace reporttest {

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

}  // namespace reporttest
