// Fuzz target: OFX bytes through the element tree and the statement reader.
#include "fuzz_check.h"
#include "import/ofx_document.h"
#include "import/ofx_statement.h"
#include "platform/app_error.h"

#include <cmath>
#include <cstdint>

// A file is refused with the module's error, or every transaction is a storable entry numbered
// in file order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ofx::looksLikeOfx(bytes);
    try {
        const ofx::Statement statement = ofx::readOfxStatement(bytes, QStringLiteral("fuzz.ofx"));
        FUZZ_CHECK(!statement.accounts.isEmpty());
        int position = 0;
        for (const ofx::AccountStatement& account : statement.accounts) {
            FUZZ_CHECK(!account.conta.isEmpty());
            if (account.ledger) FUZZ_CHECK(account.ledger->date.isValid() && std::isfinite(account.ledger->amount));
            for (const ofx::Transaction& transaction : account.transactions) {
                const importer::StatementEntry& entry = transaction.entry;
                FUZZ_CHECK(transaction.position == ++position);
                FUZZ_CHECK(entry.ag == account.ag && entry.conta == account.conta && entry.ago == u"0000");
                FUZZ_CHECK(entry.data.isValid() && std::isfinite(entry.valor) && entry.valor >= 0);
                FUZZ_CHECK(entry.situacao == u"C" || entry.situacao == u"D");
                FUZZ_CHECK(entry.documento.size() <= 20 && entry.historico.size() <= 30);
            }
        }
        FUZZ_CHECK(statement.transactionCount() == position && statement.shortenedHistories <= position);
    } catch (const platform::AppError&) {
        // A refused file is a defined result; anything else escapes and is a finding.
    }
    return 0;
}
