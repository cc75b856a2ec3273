// What an OFX import adds to the summary, in the clerk's words: the histories it shortened, the
// statements it left out, and the bank's balance, checked against the released balance of the
// balances panel.
#pragma once

#include "import/ofx_statement.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace fb {
class Query;
}

namespace importer {

// The released balance of an account at the end of a day, as the balances panel shows it.
using ReleasedBalance = std::function<double(const QString& accountKey, const QDate& day)>;

// Runs after the import and its clean-up; `released` is asked only for accounts with a balance row.
QStringList ofxSummaryLines(const ofx::Statement& statement, fb::Query& general, const ReleasedBalance& released);

}  // namespace importer
