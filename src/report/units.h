// Millimetre conversions of the report engine (every report position is in millimetres).
#pragma once

namespace report {

inline constexpr double kMmPerInch = 25.4;

// Report designs give some sizes in screen units of 1/96 inch.
constexpr double mmFromPixels96(double pixels) { return pixels * kMmPerInch / 96.0; }

constexpr double mmFromDots(double dots, double dotsPerInch) { return dots * kMmPerInch / dotsPerInch; }

constexpr double dotsFromMm(double mm, double dotsPerInch) { return mm * dotsPerInch / kMmPerInch; }

}  // namespace report
