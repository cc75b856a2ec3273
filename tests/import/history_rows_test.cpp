// The import history's rows of a batch's entries over a real server: written two in a round trip,
// counted by a proxy between the history and the server, and read back as the entries stored.
#include "delaying_proxy.h"
#include "temp_database.h"
#include "test_server.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/import_history.h"
#include "import/import_result.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TestServer;

// Every line of an entry here is 160 characters long, so that a row holds 49 of them.
importer::StatementEntry longEntry(int number) {
    importer::StatementEntry entry;
    entry.data = QDate(2026, 1, 1);
    entry.ag = QStringLiteral("0001");
    entry.conta = QStringLiteral("12345-6");
    entry.ago = QStringLiteral("0101");
    entry.documento = QString(10, u'%') + QString::number(100 + number);
    entry.historico = QString(30, u'%');
    entry.valor = 10;
    entry.situacao = QStringLiteral("D");
    return entry;
}

class HistoryRows : public testing::Test {
protected:
    HistoryRows() : proxy(TestServer::address().section(u'/', 1).toInt()) {
        db.connectThrough(proxy.port(), database);
        batch.startReadCommitted();
    }

    // The rows of entries of one import, in order: each row's count and its entries' documents.
    std::vector<std::pair<int, QStringList>> rowsOf(qint64 importId) {
        fb::Query query(database, batch);
        query.setSql({QStringLiteral("SELECT PARTE, QTD, LANCAMENTOS FROM EXTRATO_IMPORTACAO_LANCAMENTOS"),
                      QStringLiteral("WHERE IMPORTACAO = :XID ORDER BY PARTE")});
        query.setParam(QStringLiteral("XID"), importId);
        query.open();
        std::vector<std::pair<int, QStringList>> rows;
        for (bool more = query.first(); more; more = query.next()) {
            QStringList documents;
            for (const QString& line : query.field(QStringLiteral("LANCAMENTOS")).asString().split(u'\n')) {
                const auto entry = importer::parseRecordedEntry(line);
                documents << (entry ? entry->first.documento : QStringLiteral("?"));
            }
            EXPECT_EQ(query.field(QStringLiteral("PARTE")).asInteger(), qint64(rows.size()) + 1);
            rows.emplace_back(int(query.field(QStringLiteral("QTD")).asInteger()), documents);
        }
        return rows;
    }

    testsupport::TempDatabase db = TestServer::createDatabase();
    testsupport::DelayingProxy proxy;
    fb::Database database;
    fb::Transaction batch{database};
};

TEST_F(HistoryRows, ABatchWritesItsRowsTwoInARoundTripAndTheyReadBackAsItsEntries) {
    const struct {
        const char* name;
        int entries;
        std::vector<int> rows;  // the entries of each row
        long requests;
    } cases[] = {
        {"one row", 40, {40}, 1},
        {"two rows", 98, {49, 49}, 1},
        {"three rows", 99, {49, 49, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        importer::ImportRecorder history(database, batch,
                                         {QStringLiteral("a.bbt"), 1, QString(64, u'0'), QStringLiteral("BBT")});
        importer::ImportResult counts;
        // The first batch writes the import's row and prepares the statements of the entries.
        for (int i = 0; i < 140; ++i) history.stored(longEntry(-100), 1);
        history.beforeCommit(counts, importer::outcome::kRunning);

        for (int i = 0; i < c.entries; ++i) history.stored(longEntry(i), 1);
        const long before = proxy.requests();
        history.beforeCommit(counts, importer::outcome::kRunning);
        EXPECT_EQ(proxy.requests() - before, c.requests);

        std::vector<std::pair<int, QStringList>> rows = rowsOf(history.id());
        ASSERT_EQ(rows.size(), 3 + c.rows.size());
        rows.erase(rows.begin(), rows.begin() + 3);
        QStringList documents;
        for (size_t row = 0; row < rows.size(); ++row) {
            EXPECT_EQ(rows[row].first, c.rows[row]);
            EXPECT_EQ(rows[row].second.size(), c.rows[row]);
            documents += rows[row].second;
        }
        QStringList expected;
        for (int i = 0; i < c.entries; ++i) expected << longEntry(i).documento;
        EXPECT_EQ(documents, expected);
    }
    batch.rollback();
}

}  // namespace
