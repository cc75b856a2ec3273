// The texts an import ends with, in the clerk's words, numbers under the regional settings.
#pragma once

#include "import/import_result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace importer {

// "Importação Concluída." and, on the lines after it, what the import stored, skipped and
// removed, how the bank's balances compared, what the reader adds (`readerLines`), and the file.
QString importSummary(const ImportResult& result, const CleanupResult& cleanup, const QStringList& readerLines = {});

// Added to a failure: what the lines (or transactions) before it stored, and that importing again
// stores only what is missing. `fileAtFault`: the file must be corrected first.
QString whatStayed(int stored, bool fileAtFault, const SourceUnit& unit);

// The account whose entries the clerk is offered after an import: the one that received most
// (the first by key of a tie); none when nothing was stored.
struct StoredAccount {
    QString accountKey;
    StoredSpan span;
};
std::optional<StoredAccount> busiestAccount(const ImportResult& result);

// The message of an import the user stopped.
QString stoppedMessage(const ImportResult& result);

}  // namespace importer
