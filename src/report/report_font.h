// The font of a report element as plain data, and the Qt fonts and metrics made from it.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <deque>

class QPaintDevice;

namespace report {

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const Font&) const = default;
};

QFont toQFont(const Font& font, QFont::HintingPreference hinting = QFont::PreferDefaultHinting);

// Qt fonts and their metrics for one paint device, made once per distinct report font.
class FontTable {
public:
    struct Entry {
        Font font;
        QFont qfont;
        QFontMetricsF metrics;
    };

    FontTable(const QPaintDevice* device, QFont::HintingPreference hinting);

    const Entry& operator[](const Font& font);

private:
    const QPaintDevice* device_;
    QFont::HintingPreference hinting_;
    std::deque<Entry> entries_;  // stable references while it grows
    std::size_t last_ = 0;
};

}  // namespace report
