// Statement rows made in memory for the report and export benchmarks: `count` entries over `days`
// dates, the four situations in turn, one in five located.
#pragma once

#include "browser/statement_rows.h"

#include <vector>

namespace bench {

inline std::vector<browser::StatementRow> statementFixture(int count, int days) {
    static const char* const situations[] = {"C", "D", "*", "D"};
    std::vector<browser::StatementRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back(
            {QDate(2024, 1, 1).addDays(qint64(i) * days / count), QStringLiteral("DOC-%1").arg(i, 6, 10, QChar(u'0')),
             QStringLiteral("PAGAMENTO A FORNECEDOR %1").arg(i % 97), QStringLiteral("0001"), 1234.56 + i % 1000,
             QString::fromLatin1(situations[i % 4]), i % 5 ? QStringLiteral("NÃO") : QStringLiteral("SIM"),
             i % 7 ? QString() : QStringLiteral("conferido com o razão")});
    }
    return rows;
}

}  // namespace bench
