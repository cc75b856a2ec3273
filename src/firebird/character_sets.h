// The server's numbers for the character sets this layer meets (RDB$CHARACTER_SETS), and the
// SQL dialect every attachment and statement speaks.
#pragma once

namespace fb {

namespace charset {
constexpr unsigned kOctets = 1;
constexpr unsigned kUnicodeFss = 3;
constexpr unsigned kUtf8 = 4;
constexpr unsigned kSjis = 5;
constexpr unsigned kEucj = 6;
constexpr unsigned kKsc5601 = 44;
constexpr unsigned kWin1252 = 53;
constexpr unsigned kBig5 = 56;
constexpr unsigned kGb2312 = 57;
constexpr unsigned kGbk = 67;
constexpr unsigned kCp943c = 68;
constexpr unsigned kGb18030 = 69;
}  // namespace charset

constexpr unsigned kSqlDialect = 3;

}  // namespace fb
