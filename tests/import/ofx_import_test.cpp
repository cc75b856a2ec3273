// OFX files imported through the main window's "Importar": what is stored (read back with isql-fb,
// as another client sees it), duplicates by FITID and by the eight values, the summary with the
// bank's balance, and files refused without storing anything.
#include "qstring_printer.h"
#include "statement_window.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using testsupport::control;

namespace {

// The summary of an import that ran to its end starts with this line. The tests split a message at
// its line breaks, so this is section 0 and the counts begin at section 1. Refusals and
// interrupted imports do not carry it.
const QString kDone = QStringLiteral("Importação Concluída.");

// The first file's four transactions, as every form of it stores them.
const QStringList kFirstFileRows{
    "1234 - 56789-0|2024-03-11|0000|000123|Cheque compensado|150.50|D|NÃO",
    "1234 - 56789-0|2024-03-11|0000|778899|Depósito em dinheiro – caixa|1200.00|C|NÃO",
    "1234 - 56789-0|2024-03-12|0000|20240312004|Transferência recebida de João|89.10|C|NÃO",
    "1234 - 56789-0|2024-03-12|0000|TX-2024-03-12-000000|Tarifa pacote serviços|35.90|D|NÃO",
};

// OFX_FIXTURES has to be defined by the build as a string literal, because QStringLiteral puts a
// prefix directly on it.
QString fixturePath(const char* name) { return QDir(QStringLiteral(OFX_FIXTURES)).filePath(QString::fromLatin1(name)); }

// Drives the real window and checks two sides of an import: the messages recorded in `dialogs` and
// the rows on disk. The order within a test matters: queue the dialog answers, import, check
// messages and controls, and read the rows last, because isqlRows() destroys the window.
class OfxImport : public browsertest::StatementWindowTest {
protected:
    // The base class has to be named in the call: this version without parameters hides the
    // inherited one that takes the two dates.
    void openWindow() { StatementWindowTest::openWindow(QDate(2024, 3, 11), QDate(2024, 3, 15)); }
    // One case of a loop over the FITID table: no entries, no import history, the window opened anew.
    void startCase(bool fitidTable) {
        db.exec(QStringLiteral("DELETE FROM EXTRATOS"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_IMPORTACOES"));
        // Nothing here creates the table again or empties it, so in a loop the case that keeps the
        // FITIDs has to run before the one without them, and only one case may drop the table.
        if (!fitidTable) db.exec(QStringLiteral("DROP TABLE EXTRATO_OFX_FITID"));
        // Cleared so that each case counts its own messages from index 0.
        dialogs.messages.clear();
        openWindow();
    }

    void importFile(const QString& path) {
        // The answer has to be waiting before the click: click() runs the connected slots before
        // it returns, file dialog included. That is also why tests can read the messages in the
        // very next statement.
        dialogs.answerOpenFile(path);
        control<QPushButton>(*window, "BtImportar")->click();
    }
    void importFixture(const char* name) { importFile(fixturePath(name)); }
    // A copy of a fixture under another name, changed by `change`.
    QString changedFixture(const char* name, const QString& copyName, const std::function<void(QByteArray&)>& change) {
        QFile original(fixturePath(name));
        // ADD_FAILURE and not an ASSERT macro, since those return without a value and do not
        // compile in a function that returns a QString. The failure is recorded and the function
        // goes on.
        if (!original.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
        QByteArray bytes = original.readAll();
        // The change works on raw bytes, so the text it looks for must be in the fixture's own
        // encoding and line ends. QByteArray::replace leaves the bytes as they are, without an
        // error, when it finds nothing.
        change(bytes);
        // The copy's name matters because the messages quote it. Using a name twice in one test
        // overwrites the earlier copy.
        const QString path = QDir(files.path()).filePath(copyName);
        QFile file(path);
        // QFile buffers what is written; the file is flushed and closed when `file` goes out of
        // scope, which is before the caller can import the returned path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << copyName.toStdString();
        return path;
    }

    // The texts of the messages shown, each cut before the exception handler's own hint.
    QStringList messages() const {
        QStringList texts;
        // Cuts at the first blank line. Single line breaks stay, so a summary of several lines
        // comes back whole.
        for (const QString& text : dialogs.messageTexts()) texts << text.section(QStringLiteral("\n\n"), 0, 0);
        return texts;
    }

    // Rows of `sql`'s one column, read by isql-fb after the window has let the file go.
    QStringList isqlRows(const QString& sql) {
        // From here on `window` is null. Controls must be checked before this call, and another
        // import in the same test needs openWindow() first.
        window.reset();
        QProcess isql;
        // The UTF8 character set makes isql-fb send and expect UTF-8, which is how the statement
        // is encoded and the output decoded below; accented text would not compare equal
        // otherwise.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                               QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.path()});
        if (!isql.waitForStarted()) ADD_FAILURE() << "isql-fb did not start";
        // Without headings, what remains on the output is one line per row plus blank lines, so
        // the loop below needs no parsing.
        isql.write(("SET HEADING OFF;\n" + sql + ";\n").toUtf8());
        // The end of its input is what makes isql-fb quit. Left open, it would wait for more
        // commands until waitForFinished() timed out.
        isql.closeWriteChannel();
        if (!isql.waitForFinished()) ADD_FAILURE() << "isql-fb did not finish";
        const QByteArray errors = isql.readAllStandardError();
        if (!errors.isEmpty()) ADD_FAILURE() << errors.toStdString();
        QStringList rows;
        // Trimming removes the padding of the column and a carriage return, if there is one; it
        // also removes blanks at the ends of the stored text, so this helper cannot check those.
        for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split(u'\n'))
            if (!line.trimmed().isEmpty()) rows << line.trimmed();
        return rows;
    }
    QTemporaryDir files;

    // Joins nine columns into one text per row, so a test compares whole rows as strings. The cast
    // fixes two decimals, as in 150.50. Sorting by account, date, document and memo makes the
    // result independent of the order of storing, so expected lists must be written in that sort
    // order. A NULL in any column would make the whole joined text NULL.
    QStringList storedRows() {
        return isqlRows(QStringLiteral(
            "SELECT AG ||' - '|| CONTA ||'|'|| DATA ||'|'|| AGO ||'|'|| DOCUMENTO ||'|'|| HISTORICO ||'|'||"
            " CAST(VALOR AS NUMERIC(15, 2)) ||'|'|| SITUACAO ||'|'|| LOCALIZADO FROM EXTRATOS ORDER BY AG, CONTA, DATA, DOCUMENTO, HISTORICO"));
    }

    // A balance row for the statement's account: released `released` at the end of 10/03/2024.
    void baseBalance(const char* released) {
        // The amount is pasted into the SQL as text, so it needs a decimal point, as in 901.00.
        db.exec(QStringLiteral("INSERT INTO EXTRATO_SALDOS(AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE) "
                               "VALUES('1234', '56789-0', 0, %1, '2024-03-10')")
                    .arg(QLatin1String(released)));
    }
};

TEST_F(OfxImport, AStatementIsStoredAndTheSummarySaysWhatHappened) {
    openWindow();
    importFixture("extrato-1252.ofx");
    // "Transferência recebida de João" is exactly 30 characters long, which is the one shortened
    // memo counted here. No balance row was inserted, so the bank's balance is reported without a
    // comparison.
    EXPECT_EQ(messages(),
              QStringList{
                  kDone +
                  "\n4 lançamentos gravados.\n1 histórico encurtado para 30 caracteres.\n"
                  "Saldo do banco: 1234 - 56789-0, 2.003,70 em 12/03/2024 (a conta não tem saldo base para conferir).\n"
                  "Arquivo: extrato-1252.ofx, 4 transações."});
    EXPECT_EQ(dialogs.messages.at(0).kind, platform::MessageKind::Information);
    EXPECT_EQ(dialogs.fileFilters,
              QStringList{"Extratos do Banco (*.bbt)|*.bbt|Extratos OFX (*.ofx)|*.ofx|Todos os Arquivos (*.*)|*.*"});
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->tabText(0), QStringLiteral("1234 - 56789-0"));
    // For the 12th this order differs from storedRows(): here TX-2024-03-12-000000 precedes
    // 20240312004, while the query sorts the digits first.
    EXPECT_EQ(listDocuments(), (QStringList{"000123", "778899", "TX-2024-03-12-000000", "20240312004"}));
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    EXPECT_EQ(storedRows(), kFirstFileRows);
    // The long FITID is kept whole beside the shortened document.
    EXPECT_EQ(isqlRows(QStringLiteral(
                  "SELECT FITID ||'|'|| DOCUMENTO FROM EXTRATO_OFX_FITID WHERE FITID STARTING WITH 'TX'")),
              QStringList{"TX-2024-03-12-0000000003-TARIFA|TX-2024-03-12-000000"});
}

TEST_F(OfxImport, TheSameStatementInAnyFormStoresNothingMore) {
    openWindow();
    importFixture("extrato-1252.ofx");
    dialogs.answerQuestion(true);  // the same file again; the other two differ in their bytes
    for (const char* name : {"extrato-1252.ofx", "extrato-utf8.ofx", "extrato-211.ofx"}) importFixture(name);
    // The shortened memo is counted even though nothing is stored: the summary counts it for
    // ignored transactions too.
    const QString again = QStringLiteral(
        "\n0 lançamentos gravados.\n4 já estavam gravados e foram ignorados.\n"
        "1 histórico encurtado para 30 caracteres.\n"
        "Saldo do banco: 1234 - 56789-0, 2.003,70 em 12/03/2024 (a conta não tem saldo base para conferir).\n"
        "Arquivo: %1, 4 transações.");
    // The first message is the one of the initial import, which stored the four rows; only the
    // three repeats are compared.
    EXPECT_EQ(messages().mid(1),
              (QStringList{kDone + again.arg("extrato-1252.ofx"), kDone + again.arg("extrato-utf8.ofx"),
                           kDone + again.arg("extrato-211.ofx")}));
    EXPECT_EQ(storedRows(), kFirstFileRows);
}

// The second file repeats two transactions, one with a memo the bank has reworded since.
TEST_F(OfxImport, AnOverlappingFileStoresOnlyWhatIsNewAndAKnownFitidIsADuplicateWhateverItsMemo) {
    // Same date, document, amount and situation as the stored transfer, with only the memo
    // changed. By FITID it is a duplicate; by the eight values it is a new row.
    const QString reworded =
        QStringLiteral("1234 - 56789-0|2024-03-12|0000|20240312004|TED recebida João S Gonçalves|89.10|C|NÃO");
    const struct {
        const char* name;
        bool fitidTable;
        QString counts;
        bool rewordedStored;
    } cases[] = {
        {"FITIDs kept", true, "2 lançamentos gravados.\n2 já estavam gravados e foram ignorados.", false},
        {"without the FITID table, the eight values alone", false,
         "3 lançamentos gravados.\n1 já estava gravado e foi ignorado.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(c.fitidTable);
        importFixture("extrato-1252.ofx");
        importFixture("extrato-sobreposto.ofx");
        ASSERT_EQ(messages().size(), 2);
        // Sections 1 and 2 are the stored and the ignored counts. The file's four transactions
        // split 2 + 2 with the FITIDs and 3 + 1 without them, the reworded transfer being the one
        // that changes sides.
        EXPECT_EQ(messages()[1].section(u'\n', 1, 2), c.counts);
        QStringList expected = kFirstFileRows;
        // Index 2 follows the query's sorting: both transfers have the same date and document, so
        // the memo decides, and "TED" comes before "Transferência".
        if (c.rewordedStored) expected.insert(2, reworded);
        expected << "1234 - 56789-0|2024-03-13|0000|000124|Cheque compensado|42.00|D|NÃO"
                 << "1234 - 56789-0|2024-03-13|0000|20240313006|Pix recebido|300.00|C|NÃO";
        // Compared as one text with line breaks, so that a failure prints a line by line
        // difference.
        EXPECT_EQ(storedRows().join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
}

// A bank that lists a transaction again in a second statement period of the same file: its
// account's date goes back, so it is matched against what is stored, with or without the FITIDs.
TEST_F(OfxImport, ATransactionListedAgainInALaterPeriodOfOneFileIsStoredOnce) {
    const QString path = changedFixture("extrato-1252.ofx", QStringLiteral("repetida.ofx"), [](QByteArray& bytes) {
        const qsizetype start = bytes.indexOf("<STMTTRN>\r\n<TRNTYPE>CREDIT");
        // The 12 is the length of "</STMTTRN>" plus its line end, so the copied piece is one whole
        // transaction. It goes in before the closing tag, after the file's last transaction.
        bytes.replace("</BANKTRANLIST>",
                      bytes.mid(start, bytes.indexOf("</STMTTRN>\r\n", start) + 12 - start) + "</BANKTRANLIST>");
    });
    for (const bool fitidTable : {true, false}) {
        SCOPED_TRACE(fitidTable ? "FITIDs kept" : "without the FITID table");
        startCase(fitidTable);
        importFile(path);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].section(u'\n', 1, 2),
                  QStringLiteral("4 lançamentos gravados.\n1 já estava gravado e foi ignorado."));
        // The 5 counts transactions read, including the ignored one: 4 stored + 1 already there.
        EXPECT_TRUE(messages()[0].endsWith(QStringLiteral("Arquivo: repetida.ofx, 5 transações.")))
            << messages()[0].toStdString();
        EXPECT_EQ(storedRows(), kFirstFileRows);
    }
}

// Banks that break the FITIDs' uniqueness: one builds them from the date, a debit digit and the
// amount (two equal fees of a day share one), one writes "0" for every tax charge, anonymised
// files write zeros. Each transaction is stored, the same with and without the FITID table, and
// importing the file again stores nothing.
TEST_F(OfxImport, FitidsTheBankDidNotMakeUniqueIdentifyNothing) {
    const auto transaction = [](const char* date, const char* amount, const char* fitid, const char* memo) {
        return QStringLiteral(
                   "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>%1\r\n<TRNAMT>%2\r\n<FITID>%3\r\n<MEMO>%4\r\n</STMTTRN>\r\n")
            .arg(QLatin1String(date), QLatin1String(amount), QLatin1String(fitid), QLatin1String(memo))
            .toLatin1();
    };
    // The first FITID is 20240311, the digit 1 and 000001500, the 15.00 in cents, so a second
    // equal fee on that day gets the same one. The IOF charges add an equal pair on the 12th and
    // one on the 11th that differs only in its date.
    const QByteArray list =
        transaction("20240311", "-15.00", "202403111000001500", "TARIFA PACOTE") +
        transaction("20240311", "-15.00", "202403111000001500", "TARIFA PACOTE") +
        transaction("20240311", "-0.38", "0", "IOF") + transaction("20240312", "-0.38", "0", "IOF") +
        transaction("20240312", "-0.38", "0", "IOF") + transaction("20240312", "-9.99", "000000", "ANUIDADE") +
        transaction("20240312", "-9.99", "000000", "ANUIDADE");
    const QString path = changedFixture("extrato-1252.ofx", QStringLiteral("tarifas.ofx"), [&](QByteArray& bytes) {
        const qsizetype start = bytes.indexOf("<STMTTRN>");
        // Replaces everything from the first transaction to the end of the list, so the file holds
        // just these seven while its header and account stay those of the fixture.
        bytes.replace(start, bytes.indexOf("</BANKTRANLIST>") - start, list);
    });
    const QStringList expected{"1234 - 56789-0|2024-03-11|0000|0|IOF|0.38|D|NÃO",
                               "1234 - 56789-0|2024-03-11|0000|202403111000001500|TARIFA PACOTE|15.00|D|NÃO",
                               "1234 - 56789-0|2024-03-11|0000|202403111000001500|TARIFA PACOTE|15.00|D|NÃO",
                               "1234 - 56789-0|2024-03-12|0000|0|IOF|0.38|D|NÃO",
                               "1234 - 56789-0|2024-03-12|0000|0|IOF|0.38|D|NÃO",
                               "1234 - 56789-0|2024-03-12|0000|000000|ANUIDADE|9.99|D|NÃO",
                               "1234 - 56789-0|2024-03-12|0000|000000|ANUIDADE|9.99|D|NÃO"};
    // The 6 fits the five FITIDs made of zeros plus the second of the two equal fees; the first
    // fee is the one left out. Without the table no transaction is matched by FITID, so the line
    // must be missing.
    const struct {
        const char* name;
        bool fitidTable;
        const char* ignored;  // the summary's line, once per import
    } cases[] = {
        {"FITIDs kept", true,
         "6 transações com FITID repetido ou zerado foram conferidas pelos seus valores, não pelo FITID."},
        {"without the FITID table", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase(c.fitidTable);
        importFile(path);
        dialogs.answerQuestion(true);  // the same file again
        importFile(path);
        ASSERT_EQ(messages().size(), 2);
        // Equal transactions within one file are not duplicates of each other: both fees are
        // stored. On the second import each of the seven finds its stored counterpart, so pairs
        // are matched by number and not only by value.
        EXPECT_EQ(messages()[0].section(u'\n', 1, 1), QStringLiteral("7 lançamentos gravados."));
        EXPECT_EQ(messages()[1].section(u'\n', 1, 2),
                  QStringLiteral("0 lançamentos gravados.\n7 já estavam gravados e foram ignorados."));
        // "conferida" occurs only in the line about FITIDs; the balance line of this test says
        // "para conferir", so it cannot match by accident.
        for (const QString& message : messages())
            EXPECT_EQ(message.contains(QStringLiteral("conferida")), c.ignored != nullptr) << message.toStdString();
        if (c.ignored) {
            EXPECT_EQ(messages()[0].section(u'\n', 2, 2), QString::fromUtf8(c.ignored));
        }
        EXPECT_EQ(storedRows(), expected);
    }
}

// A bank that restarts its numbering repeats March's FITIDs in April: a stored FITID is the same
// transaction only where the stored one has its date, amount and situation; the memo may differ.
TEST_F(OfxImport, AStoredFitidOfAnotherDateAmountOrSituationIsAnotherTransaction) {
    openWindow();
    importFixture("extrato-1252.ofx");
    const QString april = changedFixture("extrato-1252.ofx", QStringLiteral("abril.ofx"), [](QByteArray& bytes) {
        bytes.replace("<DTPOSTED>20240311120000", "<DTPOSTED>20240411120000");  // another date
        bytes.replace("<TRNAMT>1200,00", "<TRNAMT>1300,00");                    // another amount
        // The search text spans three lines because the type alone would match other debits. The
        // minus sign goes along with the type, so that amount and type still agree; the stored row
        // is 35.90 with situation C.
        bytes.replace("<TRNTYPE>DEBIT\r\n<DTPOSTED>20240312\r\n<TRNAMT>-35.9",
                      "<TRNTYPE>CREDIT\r\n<DTPOSTED>20240312\r\n<TRNAMT>35.9");
        bytes.replace("Gonçalves", "G.");  // only the memo
    });
    importFile(april);
    ASSERT_EQ(messages().size(), 2);
    // Three of the four transactions differ from the stored one with their FITID, so the same
    // three are stored and counted as checked by value. The fourth is still recognised and
    // ignored.
    EXPECT_EQ(messages()[1].section(u'\n', 1, 3),
              QStringLiteral(
                  "3 lançamentos gravados.\n1 já estava gravado e foi ignorado.\n"
                  "3 transações com FITID repetido ou zerado foram conferidas pelos seus valores, não pelo FITID."));
    EXPECT_EQ(storedRows(),
              (QStringList{kFirstFileRows[0], kFirstFileRows[1],
                           "1234 - 56789-0|2024-03-11|0000|778899|Depósito em dinheiro – caixa|1300.00|C|NÃO",
                           kFirstFileRows[2],
                           "1234 - 56789-0|2024-03-12|0000|TX-2024-03-12-000000|Tarifa pacote serviços|35.90|C|NÃO",
                           kFirstFileRows[3], "1234 - 56789-0|2024-04-11|0000|000123|Cheque compensado|150.50|D|NÃO"}));
}

// The second account is written 4321/11111-1 in the fixture: the part before the slash becomes the
// branch and the rest the account.
TEST_F(OfxImport, TwoAccountsOfOneFileGetTheirTabsAndTheBranchFromTheAccountNumber) {
    openWindow();
    importFixture("duas-contas.ofx");
    ASSERT_EQ(control<QTabBar>(*window, "TabConta")->count(), 2);
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->tabText(0), QStringLiteral("1234 - 56789-0"));
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->tabText(1), QStringLiteral("4321 - 11111-1"));
    EXPECT_EQ(storedRows(), (QStringList{"1234 - 56789-0|2024-03-14|0000|A1-0001|Depósito|500.00|C|NÃO",
                                         "1234 - 56789-0|2024-03-14|0000|A1-0002|Tarifa|20.00|D|NÃO",
                                         "4321 - 11111-1|2024-03-14|0000|B1-0001|Pagamento de boleto|75.25|D|NÃO",
                                         "4321 - 11111-1|2024-03-15|0000|B1-0002|Rendimento|10.00|C|NÃO"}));
}

// Base 10/03; the bank's balance is of 12/03: rolled forward over the 11th, then the 12th added.
TEST_F(OfxImport, TheBanksBalanceIsCheckedAgainstTheReleasedBalanceOfThatDay) {
    // The 11th brings -150.50 + 1200.00 = 1049.50 and the 12th 89.10 - 35.90 = 53.20. From 901.00
    // that gives 1950.50 and then 2003.70, the bank's figure. From 900.00 it gives 2002.70, a
    // difference of 1.00.
    const struct {
        const char* released;
        const char* line;
    } cases[] = {
        {"901.00", "Saldo do banco conferido: 1234 - 56789-0, 2.003,70 em 12/03/2024."},
        {"900.00",
         "Saldo do banco não confere: 1234 - 56789-0 em 12/03/2024, banco 2.003,70, saldo liberado 2.002,70, diferença 1,00."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.released);
        db.exec(QStringLiteral("DELETE FROM EXTRATOS"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_OFX_FITID"));
        // With the history emptied, the second case can import the same bytes again without the
        // question about a repeated file, for which no answer is queued.
        db.exec(QStringLiteral("DELETE FROM EXTRATO_IMPORTACOES"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_SALDOS"));
        baseBalance(c.released);
        dialogs.messages.clear();
        openWindow();
        importFixture("extrato-1252.ofx");
        ASSERT_EQ(messages().size(), 1);
        // Section 3 is the balance line: it follows the heading, the stored count and the
        // shortened memo.
        EXPECT_EQ(messages()[0].section(u'\n', 3, 3), QString::fromUtf8(c.line));
    }
}

TEST_F(OfxImport, TheContentNotTheNameDecidesTheReader) {
    // The change is empty on purpose: the bytes stay those of the OFX fixture and only the name
    // says ".bbt".
    const QString path = changedFixture("extrato-211.ofx", QStringLiteral("extrato.bbt"), [](QByteArray&) {});
    openWindow();
    importFile(path);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].endsWith(QStringLiteral("Arquivo: extrato.bbt, 4 transações.")))
        << messages()[0].toStdString();
    EXPECT_EQ(storedRows(), kFirstFileRows);
}

TEST_F(OfxImport, AFileThatIsNotACompleteBankStatementStoresNothing) {
    // The whole message is compared, including the 56 that the reader reports for the broken file,
    // so editing that fixture above its end changes the expected text.
    const struct {
        const char* fixture;
        QString message;
    } cases[] = {
        {"cartao.ofx",
         "Arquivo cartao.ofx: é um extrato de cartão de crédito, não de conta bancária. Nada foi gravado."},
        {"quebrado.ofx",
         "Arquivo quebrado.ofx: não é um arquivo OFX legível: o arquivo termina antes do fim de <STMTTRN> (linha 56): "
         "está incompleto. Nada foi gravado."},
    };
    openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        dialogs.messages.clear();
        importFixture(c.fixture);
        EXPECT_EQ(messages(), QStringList{c.message});
    }
    // Checked once after both cases, since reading the rows closes the window they share.
    EXPECT_EQ(storedRows(), QStringList{});
}

// The bank writes a balance date of zeros and adds the card's statement: the account's
// transactions are stored, and the summary says what was left unread.
TEST_F(OfxImport, WhatTheFileHoldsBesideTheBankStatementIsReportedNotRefused) {
    const QString path =
        changedFixture("extrato-1252.ofx", QStringLiteral("conta-e-cartao.ofx"), [](QByteArray& bytes) {
            QFile cardFile(fixturePath("cartao.ofx"));
            // Inside the lambda a failed ASSERT_TRUE leaves only the lambda. The copy is then
            // written unchanged, and the comparison of the messages fails as well.
            ASSERT_TRUE(cardFile.open(QIODevice::ReadOnly));
            const QByteArray card = cardFile.readAll();
            // The 21 is the length of the closing tag, so the piece taken runs from the opening
            // tag to the end of the closing one.
            const qsizetype from = card.indexOf("<CREDITCARDMSGSRSV1>"),
                            to = card.indexOf("</CREDITCARDMSGSRSV1>") + 21;
            bytes.replace("</BANKMSGSRSV1>\r\n", "</BANKMSGSRSV1>\r\n" + card.mid(from, to - from) + "\r\n");
            // Only the balance date becomes unreadable. The summary then quotes both raw values
            // instead of comparing, and the four transactions are stored as usual.
            bytes.replace("<DTASOF>20240312235959[-3:BRT]", "<DTASOF>00000000");
        });
    openWindow();
    importFile(path);
    EXPECT_EQ(
        messages(),
        QStringList{
            kDone +
            "\n4 lançamentos gravados.\n1 histórico encurtado para 30 caracteres.\n"
            "1 extrato de cartão de crédito do arquivo ficou de fora: só extratos de conta bancária são importados.\n"
            "Saldo do banco ilegível no arquivo: 1234 - 56789-0 (BALAMT \"2003.70\", DTASOF \"00000000\").\n"
            "Arquivo: conta-e-cartao.ofx, 4 transações."});
    EXPECT_EQ(storedRows(), kFirstFileRows);
}

// A file named ".ofx" is never taken for a ".bbt" file, whose refusal would speak of fields.
TEST_F(OfxImport, AFileNamedOfxThatIsNotOfxSaysSo) {
    const QString path = changedFixture("extrato-1252.ofx", QStringLiteral("planilha.ofx"), [](QByteArray& bytes) {
        // Replaces the whole content with semicolon-separated text, without an OFX header or
        // element. Here the name decides which refusal is shown, whereas a real OFX file is
        // recognised under any of the names used in these tests.
        bytes = "Data;Histórico;Valor\r\n12/03/2024;TARIFA;-15,00\r\n";
    });
    openWindow();
    importFile(path);
    EXPECT_EQ(
        messages(),
        QStringList{
            "Arquivo planilha.ofx: não é um arquivo OFX (não começa com o cabeçalho OFX nem tem o elemento <OFX>). "
            "Nada foi gravado."});
    EXPECT_EQ(storedRows(), QStringList{});
}

// Parar answers while the file is checked, before the first transaction is stored.
TEST_F(OfxImport, StoppedWhileTheFileIsCheckedStoresNothing) {
    openWindow();
    // A top-level widget gets its window handle only when it is shown, and the key event below
    // needs that handle.
    window->show();
    // The event is posted before the import because the click does not return until the import is
    // over. It waits in the queue until the import lets events through. Qt owns the event and
    // deletes it.
    QCoreApplication::postEvent(window->windowHandle(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    importFixture("extrato-1252.ofx");
    EXPECT_EQ(messages(),
              QStringList{"Importação interrompida durante a leitura de extrato-1252.ofx: nada foi gravado."});
    EXPECT_EQ(dialogs.messages.at(0).kind, platform::MessageKind::Information);
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    // This also needs the show() above: isVisible() is false for a button in a window that was
    // never shown.
    EXPECT_TRUE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_EQ(storedRows(), QStringList{});
}

// The earlier transactions stay stored, as with a ".bbt" line; the later ones are not read.
TEST_F(OfxImport, ATransactionThatCannotBeStoredEndsTheImportThereNamingIt) {
    // Transactions are numbered from 1 through the whole file, so the third one in the two-account
    // file is the first of the second account. The 24 characters are those after the slash,
    // without the branch. In the second case Ł and ź are named but ó is not, because Windows-1252
    // has ó. That transaction comes third in the file, so 20240312004 after it is never reached
    // and only the two rows of the 11th remain.
    const struct {
        const char* name;
        const char* fixture;
        QByteArray from, to;
        QString message;  // its first line
        QStringList rows;
    } cases[] = {
        {"an account number wider than its column",
         "duas-contas.ofx",
         "<ACCTID>4321/11111-1",
         "<ACCTID>4321/1111111111111111111111-1",
         "Transação 3 (FITID \"B1-0001\") de extrato.ofx: a conta tem 24 caracteres; o máximo é 20.",
         {"1234 - 56789-0|2024-03-14|0000|A1-0001|Depósito|500.00|C|NÃO",
          "1234 - 56789-0|2024-03-14|0000|A1-0002|Tarifa|20.00|D|NÃO"}},
        {"letters Windows-1252 lacks", "extrato-utf8.ofx", "<NAME>Tarifa pacote serviços", "<NAME>Tarifa Łódź",
         "Transação 3 (FITID \"TX-2024-03-12-0000000003-TARIFA\") de extrato.ofx: Os caracteres Ł e ź não podem ser gravados.",
         kFirstFileRows.mid(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("DELETE FROM EXTRATOS"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_OFX_FITID"));
        dialogs.messages.clear();
        openWindow();
        // Both cases write the same file name, so the second copy replaces the first, and the
        // expected messages can name one file.
        importFile(changedFixture(c.fixture, QStringLiteral("extrato.ofx"),
                                  [&](QByteArray& bytes) { bytes.replace(c.from, c.to); }));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0],
                  c.message + QStringLiteral("\n2 lançamentos das transações anteriores foram gravados; "
                                             "importar de novo o arquivo corrigido grava só o que falta."));
        // In the first case the second account had nothing stored, so it gets no tab.
        EXPECT_EQ(control<QTabBar>(*window, "TabConta")->count(), 1) << "the window shows what was stored";
        EXPECT_EQ(storedRows(), c.rows);
    }
}

// A stopped OFX import names the transaction it stopped before, not a line of the file.
TEST_F(OfxImport, AStoppedImportSaysAtWhichTransaction) {
    // Long enough for the import to be still running when the key posted at 150 takes effect. With
    // the fixture's own four, the file has 404 transactions.
    constexpr int kTransactions = 400;
    const QString path = changedFixture("extrato-1252.ofx", QStringLiteral("longo.ofx"), [&](QByteArray& bytes) {
        QByteArray more;
        // The number serves as both amount and FITID, L1 with 1.00 up to L400 with 400.00, so none
        // of them is a duplicate and the stored count equals the number of transactions passed.
        for (int i = 1; i <= kTransactions; ++i)
            more += QStringLiteral(
                        "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240313\r\n<TRNAMT>-%1.00\r\n<FITID>L%1\r\n"
                        "<MEMO>Tarifa\r\n</STMTTRN>\r\n")
                        .arg(i)
                        .toLatin1();
        bytes.replace("</BANKTRANLIST>", more + "</BANKTRANLIST>");
    });
    openWindow();
    window->show();
    bool asked = false;
    // The progress bar's value is used as the transaction number. The lambda runs inside
    // importFile(), while the locals it captures by reference still exist. `asked` keeps it to one
    // key event even if the bar reports 150 again.
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, window.get(),
                     [&](int transaction) {
                         if (transaction != 150 || asked) return;
                         asked = true;
                         QCoreApplication::postEvent(window->windowHandle(),
                                                     new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                     });
    importFile(path);

    ASSERT_EQ(messages().size(), 1);
    static const QRegularExpression said(QStringLiteral(
        "^Importação interrompida na transação (\\d+) de longo.ofx.\n"
        "(\\d+) lançamentos das transações anteriores foram gravados; importar o arquivo de novo grava só o que falta.$"));
    const QRegularExpressionMatch match = said.match(messages()[0]);
    ASSERT_TRUE(match.hasMatch()) << messages()[0].toStdString();
    const int stored = match.captured(2).toInt();
    // The message names the first transaction not stored: stopped at 161, it must report 160
    // stored. The exact number depends on when the event is delivered, so only this relation and
    // the range are checked.
    EXPECT_EQ(match.captured(1).toInt(), stored + 1);
    EXPECT_GE(stored, 150);
    // Fewer than all 404 stored shows that the import was cut short and did not just finish.
    EXPECT_LT(stored, kTransactions + 4);
}

}  // namespace
