// The banks' ids of an OFX batch over a real server: what each transaction's id makes of it, and
// what the ids cost in round trips, counted by a proxy between the import and the server.
#include "delaying_proxy.h"
#include "temp_database.h"
#include "test_server.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/ofx_reader.h"
#include "import/statement_import.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using testsupport::TestServer;

struct Transaction {
    QString fitid, date, amount, document, memo;
};

QByteArray ofxFile(const std::vector<Transaction>& transactions) {
    QString text = QStringLiteral(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nCHARSET:1252\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
        "<STMTRS>\r\n<BANKACCTFROM>\r\n<BRANCHID>0001\r\n<ACCTID>777-0\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n");
    for (const Transaction& t : transactions)
        text += QStringLiteral(
                    "<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>%1\r\n<TRNAMT>%2\r\n<FITID>%3\r\n"
                    "<CHECKNUM>%4\r\n<MEMO>%5\r\n</STMTTRN>\r\n")
                    .arg(t.date, t.amount, t.fitid, t.document, t.memo);
    text += QStringLiteral("</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n");
    return text.toLatin1();
}

class FitidLookup : public testing::Test {
protected:
    FitidLookup() : proxy(TestServer::address().section(u'/', 1).toInt()) {
        db.connectThrough(proxy.port(), importing);
        insert.setSql(importer::entryInsertSql());
    }

    // The file imported in one batch, and the round trips it took.
    std::pair<importer::ImportResult, int> import(const std::vector<Transaction>& transactions) {
        QByteArray bytes = ofxFile(transactions);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        importer::OfxReader reader(buffer, QStringLiteral("extrato.ofx"));
        importer::ImportTarget target{transaction, insert};
        const long before = proxy.requests();
        const importer::ImportResult result =
            importer::importStatement(reader, target, {}, {.lines = 100, .milliseconds = 1'000'000});
        return {result, int(proxy.requests() - before)};
    }

    testsupport::TempDatabase db = TestServer::createDatabase();
    testsupport::DelayingProxy proxy;
    fb::Database importing;
    fb::Transaction transaction{importing};
    fb::Query insert{importing, transaction};
};

// One batch that uses an id twice, writes "0", meets a restarted numbering, a reworded memo and a
// transaction imported before as it reads now: each line is decided as if the batch had been
// stored line by line, and its ids take the round trips of a batch of new ids, whatever its size.
TEST_F(FitidLookup, ABatchsIdsAreDecidedAsReadLineByLineInTheRoundTripsOfAnyOtherBatch) {
    db.exec(
        QStringLiteral("EXECUTE BLOCK AS BEGIN "
                       // R1 was March's id of another transaction; W1 and S1 were imported with these words.
                       "INSERT INTO EXTRATO_OFX_FITID (AG, CONTA, FITID, DATA, DOCUMENTO, HISTORICO, VALOR, SITUACAO) "
                       "VALUES ('0001', '777-0', 'R1', DATE '2024-03-02', 'D4', 'Tarifa', 9, 'D'); "
                       "INSERT INTO EXTRATO_OFX_FITID (AG, CONTA, FITID, DATA, DOCUMENTO, HISTORICO, VALOR, SITUACAO) "
                       "VALUES ('0001', '777-0', 'W1', DATE '2024-04-02', 'D5', 'Pix recebido', 50, 'C'); "
                       "INSERT INTO EXTRATO_OFX_FITID (AG, CONTA, FITID, DATA, DOCUMENTO, HISTORICO, VALOR, SITUACAO) "
                       "VALUES ('0001', '777-0', 'S1', DATE '2024-04-02', 'D7', 'Saque', 30, 'D'); "
                       "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (DATE '2024-04-02', '0000', 'D5', 'Pix recebido', 50, 'C', 'NÃO', '0001', '777-0'); "
                       "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (DATE '2024-04-02', '0000', 'D7', 'Saque', 30, 'D', 'NÃO', '0001', '777-0'); "
                       // What the reworded transaction's new words match: one entry, as the next line has it.
                       "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                       "VALUES (DATE '2024-04-02', '0000', 'D5', 'Pix de Maria', 50, 'C', 'NÃO', '0001', '777-0'); "
                       "END"));
    const std::vector<Transaction> decisions{
        {"A1", "20240402", "-12.00", "D1", "Tarifa"},       // new: stored, its id remembered
        {"A1", "20240402", "-13.00", "D2", "Tarifa"},       // the id's second use: stored by its values
        {"0", "20240402", "-0.38", "D3", "IOF"},            // no identity: stored by its values
        {"R1", "20240402", "-9.00", "D4", "Tarifa"},        // a restarted numbering: stored by its values
        {"W1", "20240402", "50.00", "D5", "Pix de Maria"},  // reworded: the stored Pix, no occurrence
        {"", "20240402", "50.00", "D5", "Pix de Maria"},    // the first of its words: stored already
        {"S1", "20240402", "-30.00", "D7", "Saque"},        // as imported: the values find it
    };
    // The account's first import takes its row of turns: one statement more than later ones.
    std::vector<Transaction> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back({QStringLiteral("N%1").arg(i), QStringLiteral("20240403"), QStringLiteral("-1.00"),
                           QStringLiteral("X%1").arg(i), QStringLiteral("Tarifa")});
    EXPECT_EQ(import(hundred).first.stored, 100);

    const auto [decided, decisionTrips] = import(decisions);
    EXPECT_EQ(decided.stored, 4);
    EXPECT_EQ(decided.duplicates, 3);
    EXPECT_EQ(decided.ignoredFitids, 3);
    testsupport::Session session(db);
    const auto scalar = [&](const QString& sql) { return testsupport::scalar(session.database, sql); };
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DATA = DATE '2024-04-02'")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO = 'D5'")), 2);
    // Only the new id is remembered; the restarted one still names March's transaction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATO_OFX_FITID WHERE FITID IN ('A1', 'R1', 'W1', 'S1')")),
              4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATO_OFX_FITID WHERE FITID = 'A1' AND VALOR = 12")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATO_OFX_FITID WHERE FITID = 'R1' AND VALOR = 9 "
                                    "AND DATA = DATE '2024-03-02'")),
              1);

    for (Transaction& t : hundred) t.fitid += u'b', t.document += u'b';
    const auto [stored, hundredTrips] = import(hundred);
    EXPECT_EQ(stored.stored, 100);
    // The server may answer a request the client sent without waiting before or after the next
    // one leaves: one round trip either way.
    EXPECT_NEAR(hundredTrips, decisionTrips, 1);
}

}  // namespace
