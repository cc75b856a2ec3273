// Failed expectations print a QString as its quoted text, not as its bytes.
#pragma once

#include <QString>
#include <ostream>

// Beside QString in the global namespace, where GoogleTest's lookup finds it.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
