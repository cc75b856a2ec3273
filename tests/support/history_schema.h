// Databases as they stand before and after scripts/upgrade.sql: the module's schema without its
// history tables and trigger, and isql-fb run on a database file.
#pragma once

#include "temp_database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Drops the history tables, their sequences and the marks' trigger: a database made before they
// existed.
void dropHistoryObjects(const TempDatabase& db);

// Runs isql-fb on the embedded database file with `arguments` before the file name and `input`
// on its standard input; its output and errors. The caller must not hold the file open.
struct IsqlRun {
    int exitCode = -1;
    QString output;
};
IsqlRun runIsql(const TempDatabase& db, const QStringList& arguments, const QByteArray& input = {});

// scripts/upgrade.sql run on the database by isql-fb.
IsqlRun runUpgradeScript(const TempDatabase& db);

}  // namespace testsupport
