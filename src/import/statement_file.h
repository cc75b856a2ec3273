// Reading a bank statement file (".bbt"): its lines, their fields and the entry each line holds.
#pragma once

#include "import/statement_entry.h"

#include <QString>
#include <QStringList>

namespace importer {

// Appends the pieces of `text` between occurrences of `separator` to `list`: n separators give
// n + 1 fields. An empty separator splits nothing.
void SplitText(const QString& text, const QString& separator, QStringList& list);

// Throws platform::IndexError for fewer than 12 fields and platform::ConversionError for a bad
// date (field 3, ddmmyyyy) or amount (field 10, digits in hundredths). Messages name the value.
StatementEntry parseStatementLine(const QString& line);

// A line that carries the account's balance instead of an entry.
bool isBalanceLine(const StatementEntry& entry);

}  // namespace importer
