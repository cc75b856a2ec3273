// What the engine alone does with an import's lines, over the client's object interface and
// nothing of the module: the limits the import is measured against.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace bench {

struct ReferenceLine {
    QDate date;
    QString ago, documento, historico;
    double valor = 0;
    QString situacao, ag, conta;
};

struct ReferenceConnection {
    QString database;  // a file, or host/port:file
    QString user = QStringLiteral("SYSDBA");
    QString password;
};

// The seconds each takes, from attaching to the last commit. Each line is counted over the eight
// values and inserted when the count is 0.
// Two round trips per line, a commit per 100 lines.
double perLineReference(const ReferenceConnection& connection, const std::vector<ReferenceLine>& lines);
// One EXECUTE BLOCK per 100 lines, prepared once per size, that counts and inserts each line and
// answers which it stored; a commit per block.
double blockReference(const ReferenceConnection& connection, const std::vector<ReferenceLine>& lines);

}  // namespace bench
