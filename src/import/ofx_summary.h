// What an OFX import adds to the summary, in the clerk's words: the histories it shortened and the
// bank's balance, checked against the released balance of the balances panel.
#pragma once

#include "import/ofx_statement.h"

#include <QStringList>

namespace fb {
class Database;
class Query;
}

namespace importer {

// Runs after the import and its clean-up: the released balance of each account with a balance row
// is the one the panel would show for the day of the bank's balance.
QStringList ofxSummaryLines(const ofx::Statement& statement, const fb::Database& database, fb::Query& general);

}  // namespace importer
