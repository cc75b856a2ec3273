// The bank's balances checked against the file's entries, without a database or a window.
#include "import/balance_check.h"
#include "import/import_summary.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using importer::AccountBalanceCheck;
using importer::BalanceCheck;
using importer::StatementEntry;

// Decides whether a line goes to addEntry or to addBalance.
enum class Kind { Entry, Balance };

// Amounts are whole cents without a sign; situacao carries it, "C" for plus and "D" for minus. The
// defaults are the day and account that most lines share.
struct Line {
    Kind kind;
    const char* situacao;
    qint64 cents;
    int day = 4;
    const char* conta = "45678-9";
};

// The summary holds one text per account that could be compared, and is empty when none could.
struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::string> summary;  // the balance lines of the summary, in order
};

const Case kCases[] = {
    {"a match",
     {{Kind::Balance, "C", 300000, 3},
      {Kind::Entry, "C", 60000},
      {Kind::Entry, "D", 10000},
      {Kind::Balance, "C", 350000}},
     {"Saldo do banco conferido: 0123 - 45678-9, 3.500,00 em 04/02/2005."}},
    {"a gap from a missing line: the first balance that differs",
     {{Kind::Balance, "C", 300000, 3},
      {Kind::Entry, "C", 35000},
      {Kind::Balance, "C", 350000},
      {Kind::Entry, "D", 1000, 5},
      {Kind::Balance, "C", 349000, 5}},
     {"Saldo do banco não confere: 0123 - 45678-9 em 04/02/2005, banco 3.500,00, arquivo 3.350,00, diferença 150,00."}},
    {"a negative balance",
     {{Kind::Balance, "D", 10000, 3}, {Kind::Entry, "D", 25050}, {Kind::Balance, "D", 35050}},
     {"Saldo do banco conferido: 0123 - 45678-9, -350,50 em 04/02/2005."}},
    {"a negative balance read as positive does not agree",
     {{Kind::Balance, "C", 10000, 3}, {Kind::Entry, "D", 20000}, {Kind::Balance, "C", 10000}},
     {"Saldo do banco não confere: 0123 - 45678-9 em 04/02/2005, banco 100,00, arquivo -100,00, diferença 200,00."}},
    {"two accounts in one file",
     {{Kind::Balance, "C", 100000, 3},
      {Kind::Balance, "C", 5000, 3, "777-0"},
      {Kind::Entry, "C", 1000, 4, "777-0"},
      {Kind::Entry, "D", 100000},
      {Kind::Balance, "C", 6000, 4, "777-0"},
      {Kind::Balance, "C", 1, 4}},
     {"Saldo do banco não confere: 0123 - 45678-9 em 04/02/2005, banco 0,01, arquivo 0,00, diferença 0,01.",
      "Saldo do banco conferido: 0123 - 777-0, 60,00 em 04/02/2005."}},
    {"blocked amounts are not in the balance",
     {{Kind::Balance, "C", 100000, 3},
      {Kind::Entry, "*", 50000},
      {Kind::Entry, "C", 100},
      {Kind::Balance, "C", 100100}},
     {"Saldo do banco conferido: 0123 - 45678-9, 1.001,00 em 04/02/2005."}},
    {"a balance line before any entry starts the running balance",
     {{Kind::Balance, "C", 200000, 3},
      {Kind::Balance, "C", 200000, 3},
      {Kind::Entry, "D", 50000},
      {Kind::Balance, "C", 150000}},
     {"Saldo do banco conferido: 0123 - 45678-9, 1.500,00 em 04/02/2005."}},
    {"entries before the account's first balance are not counted",
     {{Kind::Entry, "C", 99900, 2},
      {Kind::Balance, "C", 100000, 3},
      {Kind::Entry, "C", 100},
      {Kind::Balance, "C", 100100}},
     {"Saldo do banco conferido: 0123 - 45678-9, 1.001,00 em 04/02/2005."}},
    {"one balance line alone compares nothing", {{Kind::Balance, "C", 100000, 3}, {Kind::Entry, "C", 100}}, {}},
    {"no balance lines", {{Kind::Entry, "C", 100}, {Kind::Entry, "D", 100}}, {}},
    {"many small amounts add up exactly",
     [] {
         // 0.01 has no exact binary form, so adding it 10,000 times as a double drifts away from
         // 100.00. The case passes only if the sum does not carry that drift into the comparison.
         std::vector<Line> lines{{Kind::Balance, "C", 0, 3}};
         for (int i = 0; i < 10000; ++i) lines.push_back({Kind::Entry, "C", 1});
         lines.push_back({Kind::Balance, "C", 10000});
         return lines;
     }(),
     {"Saldo do banco conferido: 0123 - 45678-9, 100,00 em 04/02/2005."}},
};

TEST(BalanceCheck, RunningBalancePerAccountAgainstTheBanksLines) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new check for each case, because it accumulates the accounts' running balances. Lines
        // are fed in file order, which decides which entries fall before a balance.
        BalanceCheck check;
        for (const Line& line : c.lines) {
            StatementEntry entry;
            entry.ag = QStringLiteral("0123");
            entry.conta = QString::fromLatin1(line.conta);
            entry.data = QDate(2005, 2, line.day);
            entry.situacao = QString::fromLatin1(line.situacao);
            // The entry carries its amount as a double, so the cents are converted here: 35050
            // becomes 350.5.
            entry.valor = double(line.cents) / 100.0;
            if (line.kind == Kind::Entry) check.addEntry(entry);
            else check.addBalance(entry);
        }
        importer::ImportResult result;
        // The source name and the line count only fill the parts of the summary around the balance
        // texts.
        result.sourceName = QStringLiteral("x.bbt");
        result.lines = int(c.lines.size());
        result.balanceChecks = check.results();
        // The summary's lines between the first ones and the file's.
        const QStringList summary = importer::importSummary(result, {}).split(u'\n');
        // The balance texts sit between two leading lines and one closing line, so n of them make
        // n + 3 lines and mid(2, n) picks them out. With none, three lines remain and the list is
        // empty. If the summary gains or loses a fixed line, both numbers must follow.
        std::vector<std::string> balances;
        for (const QString& line : summary.mid(2, summary.size() - 3)) balances.push_back(line.toStdString());
        EXPECT_EQ(balances, c.summary);
    }
}

}  // namespace
