// Fuzz target: OFX bytes through the document reader, the statement collector and the import's
// OFX reader.
#include "fuzz_check.h"
#include "import/ofx_document.h"
#include "import/ofx_reader.h"
#include "platform/app_error.h"

#include <QBuffer>
#include <cmath>
#include <cstdint>

// A file is refused with the module's error, or every transaction is a storable entry of one of
// its accounts, as many as the first reading counted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    ofx::looksLikeOfx(ofx::startText(bytes));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        importer::OfxReader reader(buffer, QStringLiteral("fuzz.ofx"));
        const ofx::Statement& statement = reader.statement();
        FUZZ_CHECK(!statement.accounts.isEmpty());
        for (const ofx::AccountStatement& account : statement.accounts) {
            FUZZ_CHECK(!account.conta.isEmpty());
            if (account.ledger) FUZZ_CHECK(account.ledger->date.isValid() && std::isfinite(account.ledger->amount));
            FUZZ_CHECK(!account.ledger || account.unreadableLedger.isEmpty());
        }
        int read = 0;
        while (const std::optional<importer::StatementItem> item = reader.next()) {
            const importer::StatementEntry& entry = item->entry;
            ++read;
            FUZZ_CHECK(entry.ago == u"0000" && !entry.conta.isEmpty());
            FUZZ_CHECK(entry.data.isValid() && std::isfinite(entry.valor) && entry.valor >= 0 && entry.valor < 1e13);
            FUZZ_CHECK(entry.situacao == u"C" || entry.situacao == u"D");
            FUZZ_CHECK(entry.documento.size() <= 20 && entry.historico.size() <= 30);
        }
        FUZZ_CHECK(statement.transactionCount() == read && statement.shortenedHistories <= read);
    } catch (const platform::AppError&) {
        // A refused file is a defined result; anything else escapes and is a finding.
    }
    return 0;
}
