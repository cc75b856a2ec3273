// The clean-up removal: two kinds of credit entries deleted from the account and period the user
// has selected, after an import and from the hidden "Limpar".
#pragma once

#include "import/import_result.h"

#include <QDate>
#include <QString>

namespace fb {
class Query;
}

namespace importer {

// The selection the clean-up removal works on.
struct CleanupSelection {
    QString accountKey;
    QDate from;
    QDate to;
};

// The two clean-up deletes of credit entries, each in a fresh transaction committed at once; with
// the id of the import they follow, its history row counts them in the same transactions.
CleanupResult cleanupRemoval(fb::Query& general, const CleanupSelection& selection, qint64 importId = 0);

}  // namespace importer
