// What the statement table's indexes and text collations let the module's reads use, read from
// the system tables once per attachment. The module never creates an index: it uses the ones a
// database has (scripts/schema.sql makes them) and reads without them where they are missing.
#pragma once

#include "store/per_attachment.h"

#include <QString>

namespace store {

struct TableIndexes {
    // An active ascending index on HISTORICO alone, and the default collation of WIN1252.
    bool historiesByIndex = false;
    // The account-key expression index, over AG and CONTA of that collation.
    bool accountsByIndex = false;
    // Index names, empty where missing: the account-key expression, and (DATA, HISTORICO).
    QString accountKeyIndex;
    QString dateHistoryIndex;
    // (AG, CONTA, DATA, HISTORICO), where AG and CONTA are texts of that collation (a key split
    // into the two finds the same entries); empty elsewhere.
    QString accountDateHistoryIndex;
};

// Reads them in a transaction of its own on the connected `database`.
TableIndexes readTableIndexes(fb::Database& database);

// The indexes of the attachment that `database` has now.
using TableIndexCache = PerAttachment<TableIndexes, readTableIndexes>;

}  // namespace store
