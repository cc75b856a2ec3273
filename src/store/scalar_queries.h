// Single values read on a private connection cloned from a window's connection, so that the
// window's own transactions are not disturbed.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace fb {
class Database;
}

namespace store {

// First column of the first row; no row or a null value reads as 0.
double QueryFloat(const fb::Database& database, const QString& statement, const QVariantList& parameters);
// The same as a date-time; 0 is the origin of the date-time scale.
QDateTime QueryDateTime(const fb::Database& database, const QString& statement, const QVariantList& parameters);

}  // namespace store
