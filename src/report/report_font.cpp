// Qt fonts for report fonts; Arial resolves to its metric twin Liberation Sans where Arial is absent.
#include "report/report_font.h"

#include <QStringList>

namespace report {

QFont toQFont(const Font& font, QFont::HintingPreference hinting) {
    QFont result;
    result.setFamilies({font.family, QStringLiteral("Liberation Sans")});
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setUnderline(font.underline);
    result.setHintingPreference(hinting);
    return result;
}

FontTable::FontTable(const QPaintDevice* device, QFont::HintingPreference hinting)
    : device_(device), hinting_(hinting) {}

const FontTable::Entry& FontTable::operator[](const Font& font) {
    // Consecutive lookups mostly ask for the same font (the elements of one band).
    if (last_ < entries_.size() && entries_[last_].font == font) return entries_[last_];
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].font == font) {
            last_ = i;
            return entries_[i];
        }
    }
    QFont qfont = toQFont(font, hinting_);
    QFontMetricsF metrics(qfont, device_);
    entries_.push_back({font, std::move(qfont), metrics});
    last_ = entries_.size() - 1;
    return entries_[last_];
}

}  // namespace report
