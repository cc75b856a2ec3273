// The OFX reader: the three forms banks send, the field mapping, accounts, and the refusals of
// what is not a complete bank statement.
#include "import/ofx_document.h"
#include "import/ofx_reader.h"

#include "platform/app_error.h"
#include "platform/win1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads a sample file whole from the directory given by OFX_FIXTURES. A missing file is recorded
// as a failure without stopping the test, so the caller goes on with an empty array and its own
// comparison fails too.
QByteArray fixture(const QString& name) {
    QFile file(QDir(QStringLiteral(OFX_FIXTURES)).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// The leading space belongs to the constant: refusal() chops the whole of it, which leaves the
// message ending at its own full stop.
const QString kNothingStored = QStringLiteral(" Nada foi gravado.");

// One line per account ("key ledger amount date") followed by its transactions
// ("#position fitid|date|AGO|DOCUMENTO|HISTORICO|VALOR|SITUACAO"), then the shortened count,
// as the import's reader yields them.
std::vector<std::string> read(const QByteArray& bytes) {
    // Data has to be set before the buffer is opened, because QBuffer ignores setData() on an open
    // device. The buffer is declared before the reader so that it outlives it: the reader goes
    // back to the device while next() is called.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    importer::OfxReader reader(buffer, QStringLiteral("extrato.ofx"));
    std::vector<std::string> lines;
    // Counts through the whole file and is not reset per account, so with two transactions in the
    // first account the second one starts at #3.
    int position = 0;
    // The account list, with its balances and transaction counts, is ready once the reader is
    // constructed. The items then come from next() in the same order, so the counts alone tell
    // which account the next item belongs to.
    for (const ofx::AccountStatement& account : reader.statement().accounts) {
        QString head = QStringLiteral("[%1|%2]").arg(account.ag, account.conta);
        // A readable balance and an unreadable one are held apart. With neither of them the line
        // is just the key, and both would show if both were set, so a comparison with the head
        // line also proves the absence of the other.
        if (account.ledger)
            head += QStringLiteral(" saldo %1 em %2")
                        .arg(account.ledger->amount, 0, 'f', 2)
                        .arg(account.ledger->date.toString(Qt::ISODate));
        if (!account.unreadableLedger.isEmpty()) head += QStringLiteral(" saldo ilegível ") + account.unreadableLedger;
        lines.push_back(head.toStdString());
        for (int i = 0; i < account.transactions; ++i) {
            const std::optional<importer::StatementItem> item = reader.next();
            // The failure does not leave the function by itself. Returning here keeps the empty
            // optional from being dereferenced, and the lines gathered so far show how far the
            // reading went.
            if (!item) {
                ADD_FAILURE() << "fewer transactions than counted";
                return lines;
            }
            const importer::StatementEntry& e = item->entry;
            // Branch and account are repeated in the entry itself. They are checked here against
            // the account being walked because the transaction line does not print them.
            EXPECT_EQ(e.ag, account.ag);
            EXPECT_EQ(e.conta, account.conta);
            // Each arg() call fills the lowest placeholders still open, so the order of the calls
            // matters: the position takes %1, the five texts together take %2 to %6, the amount %7
            // and the letter %8.
            lines.push_back(QStringLiteral("#%1 %2|%3|%4|%5|%6|%7|%8")
                                .arg(++position)
                                .arg(item->sourceId, e.data.toString(Qt::ISODate), e.ago, e.documento, e.historico)
                                .arg(e.valor, 0, 'f', 2)
                                .arg(e.situacao)
                                .toStdString());
        }
    }
    // The opposite check to the one inside the loop: once the counted transactions are consumed,
    // nothing may be left over.
    EXPECT_FALSE(reader.next());
    lines.push_back("encurtados " + std::to_string(reader.statement().shortenedHistories));
    return lines;
}

// The refusal of the file, without the sentence every refusal ends with.
std::string refusal(const QByteArray& bytes) {
    // Construction and the calls to next() both sit inside the try, so a refusal is caught alike
    // whether the first reading or the later one raises it. The items themselves are dropped.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        importer::OfxReader reader(buffer, QStringLiteral("extrato.ofx"));
        while (reader.next()) {}
    } catch (const platform::AppError& error) {
        QString message = error.message();
        // A message without the closing sentence comes back with a marker in front, so it cannot
        // equal an expected text and the failure shows what is wrong with it.
        if (!message.endsWith(kNothingStored)) return "(without \"Nada foi gravado.\") " + message.toStdString();
        return message.chopped(kNothingStored.size()).toStdString();
    }
    // Returned when nothing was thrown. It matches none of the expected messages, so a file
    // accepted by mistake fails the comparison.
    return "(read without error)";
}

// Expected reading of the main statement, shared by most tests below: index 0 is the account, 1 to
// 4 the transactions, the last entry the shortened count. Amounts carry no sign, which is in the D
// or C at the end. The third document number is the FITID cut to 20 characters. Tests that edit
// one transaction compare a single index, so the order here matters.
const std::vector<std::string> kMainStatement{
    "[1234|56789-0] saldo 2003.70 em 2024-03-12",
    "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|150.50|D",
    // Posted 23:30 in the bank's zone: the day stays the bank's, whatever the machine's zone.
    "#2 20240311002|2024-03-11|0000|778899|Depósito em dinheiro – caixa|1200.00|C",
    // No CHECKNUM or REFNUM: the FITID, cut to the column; no MEMO: the NAME.
    "#3 TX-2024-03-12-0000000003-TARIFA|2024-03-12|0000|TX-2024-03-12-000000|Tarifa pacote serviços|35.90|D",
    "#4 20240312004|2024-03-12|0000|20240312004|Transferência recebida de João|89.10|C",
    "encurtados 1",
};

TEST(OfxStatement, EachFormBanksSendGivesTheSameEntries) {
    for (const char* name : {"extrato-1252.ofx", "extrato-utf8.ofx", "extrato-211.ofx"}) {
        SCOPED_TRACE(name);
        // One expected list serves the three files, so a change to the content of one fixture has
        // to be made in the other two and in kMainStatement as well.
        EXPECT_EQ(read(fixture(QString::fromLatin1(name))), kMainStatement);
    }
}

// What the header or the XML declaration says about the code page does not count: the bytes do.
TEST(OfxStatement, TheBytesNotTheDeclarationDecideTheCodePage) {
    // Kept as UTF-8 bytes and decoded where needed, so that the same document can be written again
    // in Windows-1252, once with a matching declaration and once with a contradicting one.
    const QByteArray xml = fixture(QStringLiteral("extrato-211.ofx"));
    // replace() does nothing when the text is not found. The fixtures must therefore keep the
    // exact spellings searched for here, or a case would quietly test the unchanged file. The last
    // case puts an XML declaration over a body whose values have no end tags, and removes just the
    // OFXHEADER entry of the old header.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 under a Windows-1252 header",
         QByteArray(fixture("extrato-utf8.ofx")).replace("CHARSET:NONE", "CHARSET:1252")},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF" + fixture("extrato-utf8.ofx")},
        {"XML in Windows-1252 declared so",
         platform::toWin1252(QString::fromUtf8(xml).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                            QStringLiteral("encoding=\"windows-1252\"")))},
        {"XML in Windows-1252 declared UTF-8", platform::toWin1252(QString::fromUtf8(xml))},
        {"an XML declaration over values without end tags",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
             QByteArray(fixture("extrato-utf8.ofx")).replace("OFXHEADER:100", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.bytes), kMainStatement);
    }
}

TEST(OfxStatement, TwoAccountsInOneFileAndABranchInsideTheAccountNumber) {
    // The positions run on from the first account into the second, and there is one shortened
    // count for the file, after the last account. The negative balance keeps its sign, unlike the
    // amounts of transactions.
    EXPECT_EQ(read(fixture(QStringLiteral("duas-contas.ofx"))),
              (std::vector<std::string>{
                  "[1234|56789-0] saldo 480.00 em 2024-03-14", "#1 A1-0001|2024-03-14|0000|A1-0001|Depósito|500.00|C",
                  "#2 A1-0002|2024-03-14|0000|A1-0002|Tarifa|20.00|D", "[4321|11111-1] saldo -65.25 em 2024-03-15",
                  "#3 B1-0001|2024-03-14|0000|B1-0001|Pagamento de boleto|75.25|D",
                  "#4 B1-0002|2024-03-15|0000|B1-0002|Rendimento|10.00|C", "encurtados 0"}));
}

// The account is known from the first reading of the file, wherever it stands in the statement.
TEST(OfxStatement, AnAccountAfterItsTransactions) {
    QByteArray bytes = fixture(QStringLiteral("extrato-1252.ofx"));
    const QByteArray account =
        "<BANKACCTFROM>\r\n<BANKID>0999\r\n<BRANCHID>1234\r\n<ACCTID>56789-0\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n";
    // Without this check a fixture that spells the block differently would pass through both
    // replacements unchanged, and the test would succeed without moving anything.
    ASSERT_TRUE(bytes.contains(account));
    // An empty ACCTID stays at the old place, so the reader meets a blank account first and must
    // still take the later one. This step has to come before the insertion below: in the other
    // order it would blank the moved block too.
    bytes.replace(account, "<BANKACCTFROM>\r\n<ACCTID>\r\n</BANKACCTFROM>\r\n");
    bytes.replace("</BANKTRANLIST>\r\n", "</BANKTRANLIST>\r\n" + account);
    EXPECT_EQ(read(bytes), kMainStatement);
}

TEST(OfxStatement, TheBranchIsTakenFromTheAccountNumberOnlyWhenBothAreThere) {
    // A branch given in BRANCHID wins, and the account number is then left whole: 1234 with
    // 4321/111 stays as it is. With no branch, 4321/11111-1 splits at the slash, and two spaces
    // divide just as well. If either side of the slash is empty there is no split, so "4321/"
    // remains the account and the branch stays empty.
    const struct {
        QByteArray account;  // what BANKACCTFROM holds besides BANKID
        std::string key;
    } cases[] = {
        {"<BRANCHID>1234\r\n<ACCTID>4321/111\r\n", "[1234|4321/111]"},
        {"<BRANCHID>\r\n<ACCTID>4321/11111-1\r\n", "[4321|11111-1]"},
        {"<ACCTID>4321  11111-1\r\n", "[4321|11111-1]"},
        {"<ACCTID>11111-1\r\n", "[|11111-1]"},
        {"<ACCTID>4321/\r\n", "[|4321/]"},
        {"<ACCTID>/11111-1\r\n", "[|/11111-1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        QByteArray bytes = fixture(QStringLiteral("extrato-1252.ofx"));
        bytes.replace("<BRANCHID>1234\r\n<ACCTID>56789-0\r\n", c.account);
        // The balance is the fixture's own and does not depend on the account, so the same ending
        // is expected in each case.
        EXPECT_EQ(read(bytes).at(0), c.key + " saldo 2003.70 em 2024-03-12");
    }
}

// Changes to the first transaction of the Windows-1252 file, and the line it then reads as.
TEST(OfxStatement, VariantsOfOneTransaction) {
    // The line break is part of the search text because these values have no end tag: the
    // replacement decides how the line ends and can bring in further elements.
    const QString original = QStringLiteral("<MEMO>Cheque compensado\r\n");
    // The first two cases have an empty element without an end tag right before another element.
    // It must end as empty there and not swallow what follows: the empty MEMO gives way to NAME,
    // and the empty SRVRTID leaves the MEMO after it intact.
    const struct {
        const char* name;
        QString replacement;
        std::string line;
    } cases[] = {
        {"empty memo without end tag: the name", "<MEMO>\r\n<NAME>Cheque 123\r\n",
         "#1 20240311001|2024-03-11|0000|000123|Cheque 123|150.50|D"},
        {"an empty element of no interest without end tag", "<SRVRTID>\r\n<MEMO>Cheque\r\n",
         "#1 20240311001|2024-03-11|0000|000123|Cheque|150.50|D"},
        {"end tags on leaves", "<MEMO>Cheque</MEMO>\r\n", "#1 20240311001|2024-03-11|0000|000123|Cheque|150.50|D"},
        {"entities and blanks", "<MEMO>  Pão &amp; Cia &lt;loja&gt;  \r\n",
         "#1 20240311001|2024-03-11|0000|000123|Pão & Cia <loja>|150.50|D"},
        {"lower-case tags", "<memo>Cheque\r\n", "#1 20240311001|2024-03-11|0000|000123|Cheque|150.50|D"},
        {"memo of exactly 30 characters", "<MEMO>123456789012345678901234567890\r\n",
         "#1 20240311001|2024-03-11|0000|000123|123456789012345678901234567890|150.50|D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Edited as text and not as bytes, since a replacement may hold accented letters. It is
        // turned back into Windows-1252 before reading, so the file stays in one code page.
        QString text = platform::fromWin1252(fixture(QStringLiteral("extrato-1252.ofx")));
        ASSERT_TRUE(text.contains(original));
        text.replace(original, c.replacement);
        const std::vector<std::string> lines = read(platform::toWin1252(text));
        // Stops the test before lines[1] is touched if the reading came back short.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST(OfxStatement, ValuesOfAmountsAndDates) {
    // The sign becomes the letter: "-,75" gives 0.75 and D, while zero counts as C. With both
    // marks present the last one is the decimal mark, so "-1.234,56" is 1234.56 and "1,234,567.8"
    // is 1234567.80. Leading zeros do not count towards the size limit, whose largest value is the
    // one with thirteen nines. Of the date, the first eight digits decide the day; a time or zone
    // after them does not move it.
    const struct {
        const char* amount;
        const char* posted;
        std::string line;
    } cases[] = {
        {"+1.5", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|1.50|C"},
        {"-,75", "20240311120000.000", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|0.75|D"},
        {"0.00", "20240311000000[+9:JST]", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|0.00|C"},
        {"-0012", "20240229", "#1 20240311001|2024-02-29|0000|000123|Cheque compensado|12.00|D"},
        {"-1.234,56", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|1234.56|D"},
        {"1,234,567.8", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|1234567.80|C"},
        {"9999999999999,99", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|9999999999999.99|C"},
        {"00000000000000012,5", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|12.50|C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        QByteArray bytes = fixture(QStringLiteral("extrato-1252.ofx"));
        // Both searches cover the complete old value, zone included, so nothing of it is left
        // behind the new one.
        bytes.replace("<TRNAMT>-150.50", QByteArray("<TRNAMT>") + c.amount);
        bytes.replace("<DTPOSTED>20240311120000[-3:BRT]", QByteArray("<DTPOSTED>") + c.posted);
        EXPECT_EQ(read(bytes).at(1), c.line);
    }
}

TEST(OfxStatement, WhatIsNotACompleteBankStatementIsRefusedNamingFileAndTransaction) {
    // Longer than a message will quote. With the x in front the value has 71 characters; the
    // message shows the first 59, the x and 58 nines, followed by an ellipsis. The long amount and
    // the long FITID are cut at the same length.
    const QString tooLong = QString(70, u'9');
    // Two kinds of message: a fault of the file as a whole begins with "Arquivo", while one inside
    // a transaction begins with "Transação", its position counted from 1 and its FITID, or "sem
    // FITID" when there is none. That last case also spoils the amount, since it is the amount
    // that the message complains about.
    const struct {
        const char* name;
        // A lone point with three digits after it, as in "1.200", is refused as three decimals and
        // not taken as one thousand two hundred, and "1.200.00" is refused as ambiguous. An
        // unclosed transaction is named by where it starts, whether another one opens, the list
        // ends or a second start tag stands inside it.
        QByteArray bytes;
        // Several messages say where in the file the trouble is. Adding or removing a row in a
        // fixture above such a place shifts the expected text, even when the data is unchanged.
        std::string message;
    } cases[] = {
        {"credit card", fixture("cartao.ofx"),
         "Arquivo extrato.ofx: é um extrato de cartão de crédito, não de conta bancária."},
        {"cut in a transaction", fixture("quebrado.ofx"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: o arquivo termina antes do fim de <STMTTRN> (linha 56): está incompleto."},
        {"end tag of nothing open",
         QByteArray(fixture("extrato-1252.ofx")).replace("</BANKTRANLIST>", "</BANKTRANLST>"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: </BANKTRANLST> na linha 70 fecha um elemento que não está aberto."},
        {"XML not well formed", QByteArray(fixture("extrato-211.ofx")).replace("</MEMO>", "</MEMOS>"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: XML malformado na linha 38, coluna 31."},
        {"XML cut", fixture("extrato-211.ofx").left(900),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: o arquivo termina antes do fim do documento XML: está incompleto."},
        {"sign-on only",
         "OFXHEADER:100\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<CODE>0\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n",
         "Arquivo extrato.ofx: não contém extrato de conta bancária."},
        {"not OFX at all", "0001;12345-6;x;12032024",
         "Arquivo extrato.ofx: não é um arquivo OFX legível: não há conteúdo OFX."},
        {"no account number", QByteArray(fixture("extrato-1252.ofx")).replace("<ACCTID>56789-0", "<ACCTID>"),
         "Arquivo extrato.ofx: o extrato da linha 29 não diz a conta (ACCTID)."},
        {"bad amount", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>-35.9", "<TRNAMT>-35.9O"),
         "Transação 3 (FITID \"TX-2024-03-12-0000000003-TARIFA\") de extrato.ofx: valor (TRNAMT) inválido \"-35.9O\"."},
        {"three decimals", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>1200,00", "<TRNAMT>1.200"),
         "Transação 2 (FITID \"20240311002\") de extrato.ofx: valor (TRNAMT) \"1.200\" com mais de duas casas decimais."},
        {"marks mixed", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>1200,00", "<TRNAMT>1.200.00"),
         "Transação 2 (FITID \"20240311002\") de extrato.ofx: valor (TRNAMT) \"1.200.00\" ambíguo: não se sabe qual é a marca decimal."},
        {"1 followed by 400 zeros",
         QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>1200,00", "<TRNAMT>1" + QByteArray(400, '0')),
         "Transação 2 (FITID \"20240311002\") de extrato.ofx: valor (TRNAMT) \"1" + std::string(58, '0') +
             "…\" grande demais: o máximo é 9.999.999.999.999,99."},
        {"no amount", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>1200,00\r\n", ""),
         "Transação 2 (FITID \"20240311002\") de extrato.ofx: valor (TRNAMT) ausente."},
        {"long bad amount quoted short",
         QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>89.10", "<TRNAMT>x" + tooLong.toLatin1()),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: valor (TRNAMT) inválido \"x" + std::string(58, '9') +
             "…\"."},
        {"month 13",
         QByteArray(fixture("extrato-1252.ofx")).replace("<DTPOSTED>20240312080000", "<DTPOSTED>20241312080000"),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: data (DTPOSTED) inválida \"20241312080000[-3:BRT]\"."},
        {"no posting date", QByteArray(fixture("extrato-1252.ofx")).replace("<DTPOSTED>20240312\r\n", ""),
         "Transação 3 (FITID \"TX-2024-03-12-0000000003-TARIFA\") de extrato.ofx: data (DTPOSTED) ausente."},
        {"no FITID",
         QByteArray(fixture("extrato-1252.ofx"))
             .replace("<FITID>20240311001\r\n", "")
             .replace("<TRNAMT>-150.50", "<TRNAMT>abc"),
         "Transação 1 (sem FITID) de extrato.ofx: valor (TRNAMT) inválido \"abc\"."},
        {"nesting without end", "OFXHEADER:100\r\n\r\n<OFX>" + QByteArray("<A>").repeated(200000),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: elementos aninhados demais na linha 3."},
        {"XML nesting without end", "<?xml version=\"1.0\"?>\n<OFX>" + QByteArray("<A>").repeated(200000),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: elementos aninhados demais na linha 2."},
        {"FITID longer than OFX allows",
         QByteArray(fixture("extrato-1252.ofx")).replace("<FITID>20240311002", "<FITID>" + QByteArray(256, 'F')),
         "Transação 2 (FITID \"" + std::string(59, 'F') + "…\") de extrato.ofx: FITID com mais de 255 caracteres."},
        {"a transaction without its end, then the next",
         QByteArray(fixture("extrato-1252.ofx"))
             .replace("</STMTTRN>\r\n<STMTTRN>\r\n<TRNTYPE>CREDIT", "<STMTTRN>\r\n<TRNTYPE>CREDIT"),
         "Transação 1 (FITID \"20240311001\") de extrato.ofx: a transação começa na linha 40 e não tem fim (</STMTTRN>)."},
        {"the last transaction closed by the list's end",
         QByteArray(fixture("extrato-1252.ofx")).replace("</STMTTRN>\r\n</BANKTRANLIST>", "</BANKTRANLIST>"),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: a transação começa na linha 63 e não tem fim (</STMTTRN>)."},
        {"a transaction opened inside another",
         QByteArray(fixture("extrato-1252.ofx"))
             .replace("<FITID>20240312004\r\n", "<FITID>20240312004\r\n<STMTTRN>\r\n"),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: a transação começa na linha 63 e não tem fim (</STMTTRN>)."},
        {"investments only",
         "OFXHEADER:100\r\n\r\n<OFX>\r\n<INVSTMTMSGSRSV1>\r\n<INVSTMTTRNRS>\r\n<INVSTMTRS>\r\n<DTASOF>20240312\r\n"
         "</INVSTMTRS>\r\n</INVSTMTTRNRS>\r\n</INVSTMTMSGSRSV1>\r\n</OFX>\r\n",
         "Arquivo extrato.ofx: é um extrato de investimentos, não de conta bancária."},
        {"UTF-16 cut inside a character", "\xFF\xFE" + QStringLiteral("OFXHEADER:100").toUtf8() + "\0",
         "Arquivo extrato.ofx: não é um arquivo OFX legível: o arquivo começa com a marca de UTF-16, mas o texto UTF-16 termina no meio de um caractere."},
        {"CDATA without its end",
         QByteArray(fixture("extrato-1252.ofx")).replace("<MEMO>Cheque compensado", "<MEMO><![CDATA[Cheque compensado"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: CDATA sem \"]]>\" na linha 46."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are compared whole, wording and quoted value included, so a changed phrase
        // in the reader has to be changed here too.
        EXPECT_EQ(refusal(c.bytes), c.message);
    }
}

// The balance block is only reported: the forms Brazilian banks write are read where they say one
// thing, and what cannot be read leaves the transactions imported all the same.
TEST(OfxStatement, TheBalanceBlockNeverRefusesTheFile) {
    // Amount and date stand or fall together: a date of zeros makes the balance unreadable
    // although 2003.70 is fine, and both raw texts are then reported. "2.003" is not guessed at,
    // while "15.003,05" has one meaning and is read. When a second balance follows, it replaces
    // the first even if it cannot be read.
    const struct {
        const char* name;
        QByteArray from, to;
        std::string head;
    } cases[] = {
        {"thousands points", "<BALAMT>2003.70", "<BALAMT>15.003,05", "[1234|56789-0] saldo 15003.05 em 2024-03-12"},
        {"the currency", "<BALAMT>2003.70", "<BALAMT>R$ 5.326,43", "[1234|56789-0] saldo 5326.43 em 2024-03-12"},
        {"a negative balance with its currency", "<BALAMT>2003.70", "<BALAMT>-R$ 10,00",
         "[1234|56789-0] saldo -10.00 em 2024-03-12"},
        {"a date of zeros", "<DTASOF>20240312235959[-3:BRT]", "<DTASOF>00000000",
         "[1234|56789-0] saldo ilegível BALAMT \"2003.70\", DTASOF \"00000000\""},
        {"an empty amount", "<BALAMT>2003.70", "<BALAMT>",
         "[1234|56789-0] saldo ilegível BALAMT \"\", DTASOF \"20240312235959[-3:BRT]\""},
        {"an empty element closed at once", "<BALAMT>2003.70", "<BALAMT/>",
         "[1234|56789-0] saldo ilegível BALAMT \"\", DTASOF \"20240312235959[-3:BRT]\""},
        {"points that may be thousands", "<BALAMT>2003.70", "<BALAMT>2.003",
         "[1234|56789-0] saldo ilegível BALAMT \"2.003\", DTASOF \"20240312235959[-3:BRT]\""},
        {"a second balance, unreadable, after the first", "</LEDGERBAL>",
         "</LEDGERBAL>\r\n<LEDGERBAL>\r\n<BALAMT>\r\n<DTASOF>0\r\n</LEDGERBAL>",
         "[1234|56789-0] saldo ilegível BALAMT \"\", DTASOF \"0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = read(QByteArray(fixture("extrato-1252.ofx")).replace(c.from, c.to));
        // Has to stop the test on a difference: the three-iterator std::equal below trusts the
        // expected list to be at least as long as the one read.
        ASSERT_EQ(lines.size(), kMainStatement.size());
        EXPECT_EQ(lines[0], c.head);
        EXPECT_TRUE(std::equal(lines.begin() + 1, lines.end(), kMainStatement.begin() + 1));
    }
}

// A file of the bank's account and its credit card: the account is read, the card counted.
TEST(OfxStatement, ABankStatementBesideACardStatementIsReadAlone) {
    QByteArray bytes = fixture("extrato-1252.ofx");
    QByteArray card = fixture("cartao.ofx");
    // The closing tag is 21 characters long, so the slice taken below runs from the opening tag to
    // just past the closing one and carries the card's complete message set.
    const qsizetype from = card.indexOf("<CREDITCARDMSGSRSV1>"), to = card.indexOf("</CREDITCARDMSGSRSV1>") + 21;
    ASSERT_GT(from, 0);
    bytes.replace("</BANKMSGSRSV1>\r\n", "</BANKMSGSRSV1>\r\n" + card.mid(from, to - from) + "\r\n");
    // A reader of its own is needed here, because read() returns just the lines and these two
    // counts would be lost. The transactions of the card are not among the four counted.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    importer::OfxReader reader(buffer, QStringLiteral("extrato.ofx"));
    EXPECT_EQ(reader.statement().cardStatements, 1);
    EXPECT_EQ(reader.lineCount(), 4);
    // The card leaves no trace in the accounts, the transactions or the shortened count.
    EXPECT_EQ(read(bytes), kMainStatement);
}

TEST(OfxStatement, TextsAsBanksWriteThem) {
    const QByteArray utf8 = fixture("extrato-utf8.ofx");
    const QString text = QString::fromUtf8(utf8);
    QByteArray cdata = fixture("extrato-1252.ofx");
    // Inside CDATA a bare > does not close anything and a bare & starts no entity, so both must
    // arrive in the text as written.
    cdata.replace("<MEMO>Cheque compensado", "<MEMO><![CDATA[Cheque > compensado & Cia]]>");
    const std::vector<std::string> withCdata = read(cdata);
    ASSERT_GE(withCdata.size(), 2u);
    EXPECT_EQ(withCdata[1], "#1 20240311001|2024-03-11|0000|000123|Cheque > compensado & Cia|150.50|D");

    // Each array starts with the byte-order mark of its own order, and the loop then writes every
    // UTF-16 unit in that order: the letter O, 0x004F, becomes 4F 00 in the first and 00 4F in the
    // second.
    QByteArray littleEndian("\xFF\xFE"), bigEndian("\xFE\xFF");
    for (const QChar c : text) {
        littleEndian += char(c.unicode() & 0xFF);
        littleEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() >> 8);
        bigEndian += char(c.unicode() & 0xFF);
    }
    EXPECT_EQ(read(littleEndian), kMainStatement);
    EXPECT_EQ(read(bigEndian), kMainStatement);
}

// The file is read a chunk at a time: tags, values and CDATA cut anywhere between two pieces
// read as when they come whole.
TEST(OfxStatement, PiecesOfAnySizeGiveTheSameDocument) {
    for (const char* name : {"extrato-1252.ofx", "extrato-211.ofx"}) {
        SCOPED_TRACE(name);
        QString text = platform::fromWin1252(fixture(QString::fromLatin1(name)));
        // Puts a CDATA section into both forms, so that the small pieces also cut through its
        // opening and its closing marks.
        text.replace(QStringLiteral("<MEMO>Cheque compensado"), QStringLiteral("<MEMO><![CDATA[Cheque compensado]]>"));
        // Builds a new collector and a new document reader for each run, since both carry state
        // from one piece to the next and a used pair would mix two readings.
        const auto transactions = [&](qsizetype piece) {
            std::vector<std::string> read;
            ofx::StatementCollector collector(QStringLiteral("extrato.ofx"), [&](ofx::Transaction&& t) {
                read.push_back(
                    (t.fitid + u'|' + t.entry.historico + u'|' + QString::number(t.entry.valor)).toStdString());
            });
            // The form is decided from the complete text, so the size of the pieces is the one
            // thing that differs between runs.
            ofx::DocumentReader document(ofx::formOf(text), collector);
            // mid() stops at the end of the text, so the last piece may be shorter than the
            // others.
            for (qsizetype at = 0; at < text.size(); at += piece) document.add(text.mid(at, piece));
            // The document is finished before the collector, so that whatever the document still
            // holds back has been handed over when the collector closes its statement.
            document.finish();
            collector.finish();
            return read;
        };
        const std::vector<std::string> whole = transactions(text.size());
        // Guards the comparison below: without it, runs that all delivered nothing would count as
        // equal.
        ASSERT_EQ(whole.size(), 4u);
        // Size 1 splits between any two characters; the odd sizes shift the cuts along the text,
        // and 64 often holds several short elements in one piece.
        for (const qsizetype piece : {1, 2, 3, 7, 64}) EXPECT_EQ(transactions(piece), whole) << piece;
    }
}

// The file is read a second time for the import: one that changed since it was checked is
// refused at the transaction where that shows, after the ones before it.
TEST(OfxStatement, AFileChangedAfterItWasCheckedIsRefused) {
    const QByteArray original = fixture(QStringLiteral("extrato-1252.ofx"));
    // Found by a debit dated 20240312 with no time after it. Everything before this offset is the
    // header, the account and the first two transactions.
    const qsizetype third = original.indexOf("<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20240312\r\n");
    ASSERT_GT(third, 0);
    // The first case ends 30 bytes into the transaction, three characters into its DTPOSTED tag.
    // The second keeps the end of the list and all that follows, so the document is still well
    // formed and just the number of transactions gives the change away.
    const struct {
        const char* name;
        QByteArray changed;
        std::string message;
    } cases[] = {
        {"cut in the third transaction", original.left(third + 30),
         "o arquivo mudou durante a importação e não pode mais ser lido."},
        {"the last two transactions gone", original.left(third) + original.sliced(original.indexOf("</BANKTRANLIST>")),
         "o arquivo mudou durante a importação (ficou mais curto)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = original;
        // The buffer works on this very array, not on a copy, so assigning to bytes below changes
        // what the reader finds when it reads again.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        importer::OfxReader reader(buffer, QStringLiteral("extrato.ofx"));
        // Must come after the construction, which reads and accepts the original. Changed any
        // earlier, the file would be refused there and no transaction would be delivered.
        bytes = c.changed;
        int read = 0;
        try {
            while (reader.next()) ++read;
            ADD_FAILURE() << "read to the end";
        } catch (const platform::AppError& error) {
            // Compared in full, without refusal(): these messages do not end with the sentence
            // that nothing was stored.
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
        // Both changes begin at the third transaction, so exactly the two before it must have been
        // delivered by then.
        EXPECT_EQ(read, 2);
    }
}

TEST(OfxStatement, ContentNotTheNameTellsAnOfxFile) {
    // A byte-order mark and blanks before the header are skipped and its case does not matter; the
    // OFX element alone is also enough. The UTF-16 case gives its length, 2 bytes of mark plus 9
    // letters of 2 bytes, because a plain C string would end at the first zero byte.
    const struct {
        const char* name;
        QByteArray bytes;
        bool ofx;
    } cases[] = {
        {"SGML header", fixture("extrato-1252.ofx"), true},
        {"XML form", fixture("extrato-211.ofx"), true},
        {"header after a byte-order mark and blanks", "\xEF\xBB\xBF\r\n ofxheader:100\r\n", true},
        {"no header, only the element", "<OFX>\n<BANKMSGSRSV1>", true},
        {"UTF-16 after its mark", QByteArray("\xFF\xFEO\0F\0X\0H\0E\0A\0D\0E\0R\0", 20), true},
        {"statement file line", "0001;12345-6;x;12032024;x;0000;x;1;x;TARIFA;00000000000001000;D\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check takes two steps: startText() turns the raw bytes into text, which is how
        // UTF-16 input can be recognised, and looksLikeOfx() judges that text. Empty input must
        // answer false and not fail.
        EXPECT_EQ(ofx::looksLikeOfx(ofx::startText(c.bytes)), c.ofx);
    }
}

}  // namespace
