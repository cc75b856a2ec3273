// One statement entry as a reader yields it, whatever the file: the ".bbt" and OFX readers both
// make these, and the import stores them.
#pragma once

#include <QDate>
#include <QString>

namespace importer {

// The texts are kept exactly as the bank wrote them.
struct StatementEntry {
    QString ag, conta, ago, documento, historico, situacao;
    QDate data;
    double valor = 0;
};

}  // namespace importer
