// Small statement fixtures for the totals tests: entries and balance rows written in code.
#pragma once

#include "test_account.h"

#include <QDate>
#include <QString>
#include <vector>

namespace testsupport {
class TempDatabase;
}

namespace totalstest {

using testsupport::kAccount;

struct Entry {
    QDate day;
    const char* history;
    double value;
    const char* situation;
    const char* ag = testsupport::kAccountAg;
    const char* conta = testsupport::kAccountConta;
};

struct BalanceRow {
    double blocked;   // SALDO
    double released;  // SALDO_ANTERIOR
    QDate baseDate;   // DATA_BASE
    const char* ag = testsupport::kAccountAg;
    const char* conta = testsupport::kAccountConta;
};

// Inserted with bound values on a connection of their own, and committed; the documents are
// numbered from 1, the originating branch is "0000".
void insertEntries(const testsupport::TempDatabase& db, const std::vector<Entry>& entries);
void insertBalance(const testsupport::TempDatabase& db, const BalanceRow& row);

}  // namespace totalstest
