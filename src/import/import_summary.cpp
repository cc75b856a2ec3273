// Singular and plural forms are whole sentences: Portuguese agrees the verb and the adjective.
#include "import/import_summary.h"

#include "platform/formatting.h"

#include <QLocale>
#include <QStringList>

namespace importer {
namespace {

// Turns an import's counters into the Portuguese texts the clerk reads. importSummary collects one
// sentence per line in a list and joins them at the end, so a count of zero can simply add no
// line. stoppedMessage builds on whatStayed and shares the sentence about skipped entries with the
// summary, while busiestAccount picks an account from the per-account totals. Nothing here keeps
// state or touches the database: each text depends on its arguments and the locale.
QString number(int n) { return QLocale().toString(n); }

// "18 linhas", "1 transação".
QString sizeText(const SourceUnit& unit, int count) {
    return QStringLiteral("%1 %2").arg(number(count), count == 1 ? unit.one : unit.many);
}

// Dividing by 100.0 rather than 100 keeps the fraction: 123456 becomes 1234.56, not 1234.
QString cents(qint64 value) { return platform::formatAmount(double(value) / 100.0); }

// Callers test for a count above zero first; zero would take the plural sentence.
QString skipped(int duplicates) {
    return duplicates == 1 ? QStringLiteral("1 já estava gravado e foi ignorado.")
                           : QStringLiteral("%1 já estavam gravados e foram ignorados.").arg(number(duplicates));
}

QString balanceLine(const AccountBalanceCheck& check) {
    const QString date = platform::formatShortDate(check.date);
    if (check.agrees)
        return QStringLiteral("Saldo do banco conferido: %1, %2 em %3.")
            .arg(check.account, cents(check.bankCents), date);
    // The difference is bank minus file, so it is positive when the file falls short: bank 10000
    // and file 9500 cents give 5.00.
    return QStringLiteral("Saldo do banco não confere: %1 em %2, banco %3, arquivo %4, diferença %5.")
        .arg(check.account, date, cents(check.bankCents), cents(check.fileCents),
             cents(check.bankCents - check.fileCents));
}

}  // namespace

QString importSummary(const ImportResult& result, const CleanupResult& cleanup, const QStringList& readerLines) {
    QStringList lines{QStringLiteral("Importação Concluída.")};
    lines << (result.stored == 1 ? QStringLiteral("1 lançamento gravado.")
                                 : QStringLiteral("%1 lançamentos gravados.").arg(number(result.stored)));
    if (result.duplicates > 0) lines << skipped(result.duplicates);
    // Singular and plural are separate tests so that zero matches neither and leaves no line.
    if (result.ignoredFitids == 1)
        lines << QStringLiteral(
            "1 transação com FITID repetido ou zerado foi conferida pelos seus valores, não pelo FITID.");
    if (result.ignoredFitids > 1)
        lines << QStringLiteral(
                     "%1 transações com FITID repetido ou zerado foram conferidas pelos seus valores, não pelo FITID.")
                     .arg(number(result.ignoredFitids));
    if (result.balances == 1) lines << QStringLiteral("1 linha de saldo.");
    if (result.balances > 1) lines << QStringLiteral("%1 linhas de saldo.").arg(number(result.balances));
    // The history names hold accented letters as bytes, which is why they pass through fromUtf8
    // below.
    const std::pair<int, const char*> removals[] = {{cleanup.visanet, "Visanet-Função Crédito"},
                                                    {cleanup.cobranca, "Cobrança"}};
    for (const auto& [count, history] : removals) {
        if (count == 1)
            lines << QStringLiteral("1 lançamento removido pela limpeza (%1).").arg(QString::fromUtf8(history));
        if (count > 1)
            lines << QStringLiteral("%1 lançamentos removidos pela limpeza (%2).")
                         .arg(number(count), QString::fromUtf8(history));
    }
    for (const AccountBalanceCheck& check : result.balanceChecks) lines << balanceLine(check);
    lines << readerLines
          << QStringLiteral("Arquivo: %1, %2.").arg(result.sourceName, sizeText(result.unit, result.lines));
    return lines.join(u'\n');
}

QString whatStayed(int stored, bool fileAtFault, const SourceUnit& unit) {
    // Only the ending depends on whose fault it was; each branch below puts its own count in front
    // of it.
    const QString again = fileAtFault ? QStringLiteral("importar de novo o arquivo corrigido grava só o que falta.")
                                      : QStringLiteral("importar o arquivo de novo grava só o que falta.");
    if (stored == 0) return QStringLiteral("Nenhum lançamento novo foi gravado; ") + again;
    if (stored == 1) return QStringLiteral("1 lançamento das %1 anteriores foi gravado; ").arg(unit.many) + again;
    return QStringLiteral("%1 lançamentos das %2 anteriores foram gravados; ").arg(number(stored), unit.many) + again;
}

// The line named is the one the import stopped before, so whatStayed can speak of the lines
// previous to it.
QString stoppedMessage(const ImportResult& result) {
    QString message = QStringLiteral("Importação interrompida na %1 %2 de %3.\n")
                          .arg(result.unit.one, number(result.stoppedAtLine), result.sourceName) +
                      whatStayed(result.stored, false, result.unit);
    if (result.duplicates > 0) message += u'\n' + skipped(result.duplicates);
    return message;
}

std::optional<StoredAccount> busiestAccount(const ImportResult& result) {
    std::optional<StoredAccount> busiest;
    // The map runs in ascending key order and the comparison is strict, so a tie keeps the earlier
    // key: with 5 entries for A and 5 for B, A stays. Spans without entries never qualify, which
    // leaves the result empty when nothing was stored.
    for (const auto& [account, span] : result.storedByAccount)
        if (span.entries > 0 && (!busiest || span.entries > busiest->span.entries))
            busiest = StoredAccount{account, span};
    return busiest;
}

}  // namespace importer
