// Statement entries written in code: one row of EXTRATOS each, with the columns a fixture needs.
#pragma once

#include "test_account.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace testsupport {

class TempDatabase;

struct StoredEntry {
    QDate data;
    QString documento;
    QString historico;
    double valor = 10;
    QString situacao = QStringLiteral("C");
    QString ago = QStringLiteral("0101");
    QString ag = kAccountAg;
    QString conta = kAccountConta;
    QVariant localizado = QStringLiteral("NÃO");
    QVariant obs;  // null unless given
};

// Inserted with bound values on a connection of their own, and committed.
void insertEntries(const TempDatabase& db, const std::vector<StoredEntry>& entries);

}  // namespace testsupport
