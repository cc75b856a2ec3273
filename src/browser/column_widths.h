// The widths the clerk gave the list's columns by dragging their borders, kept per user in the
// layout's 800 x 600 units so that another screen scales them like the other controls.
#pragma once

#include <optional>

class QSettings;

namespace browser {

// Keeps `pixels` of `column` as drawn under the scaling `factor`; Obs, which takes the room the
// others leave, is never kept.
void saveColumnWidth(QSettings& settings, int column, int pixels, double factor);

// The kept width of `column` in pixels under `factor`; none when nothing was kept, for Obs, or
// when the kept value is not a width that fits on a screen `screenWidth` pixels wide.
std::optional<int> savedColumnWidth(const QSettings& settings, int column, double factor, int screenWidth);

}  // namespace browser
