// Turns named :PARAM markers into positional '?' markers, leaving string literals, quoted
// identifiers and comments alone.
#pragma once

#include <QString>
#include <QStringList>

namespace fb {

struct PositionalSql {
    QString text;       // with '?' in place of each :NAME
    QStringList names;  // upper-cased name of each '?', in order (a name may repeat)
};

PositionalSql toPositional(const QString& sql);

}  // namespace fb
