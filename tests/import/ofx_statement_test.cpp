// The OFX reader: the three forms banks send, the field mapping, accounts, and the refusals of
// what is not a complete bank statement.
#include "import/ofx_document.h"
#include "import/ofx_statement.h"

#include "platform/app_error.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray fixture(const QString& name) {
    QFile file(QDir(QStringLiteral(OFX_FIXTURES)).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

// One line per account ("key ledger amount date") and per transaction
// ("#position fitid|date|AGO|DOCUMENTO|HISTORICO|VALOR|SITUACAO"), then the shortened count.
std::vector<std::string> rendered(const ofx::Statement& statement) {
    std::vector<std::string> lines;
    for (const ofx::AccountStatement& account : statement.accounts) {
        QString head = QStringLiteral("[%1|%2]").arg(account.ag, account.conta);
        if (account.ledger) head += QStringLiteral(" saldo %1 em %2").arg(account.ledger->amount, 0, 'f', 2).arg(account.ledger->date.toString(Qt::ISODate));
        lines.push_back(head.toStdString());
        for (const ofx::Transaction& t : account.transactions) {
            const importer::StatementEntry& e = t.entry;
            lines.push_back(QStringLiteral("#%1 %2|%3|%4|%5|%6|%7|%8")
                                .arg(t.position)
                                .arg(t.fitid, e.data.toString(Qt::ISODate), e.ago, e.documento, e.historico)
                                .arg(e.valor, 0, 'f', 2)
                                .arg(e.situacao)
                                .toStdString());
        }
    }
    lines.push_back("encurtados " + std::to_string(statement.shortenedHistories));
    return lines;
}

std::vector<std::string> read(const QByteArray& bytes) { return rendered(ofx::readOfxStatement(bytes, QStringLiteral("extrato.ofx"))); }

std::string refusal(const QByteArray& bytes) {
    try {
        ofx::readOfxStatement(bytes, QStringLiteral("extrato.ofx"));
    } catch (const platform::AppError& error) {
        return error.message().toStdString();
    }
    return "(read without error)";
}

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
        EXPECT_EQ(read(fixture(QString::fromLatin1(name))), kMainStatement);
    }
}

// What the header or the XML declaration says about the code page does not count: the bytes do.
TEST(OfxStatement, TheBytesNotTheDeclarationDecideTheCodePage) {
    const QByteArray xml = fixture(QStringLiteral("extrato-211.ofx"));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 under a Windows-1252 header", QByteArray(fixture("extrato-utf8.ofx")).replace("CHARSET:NONE", "CHARSET:1252")},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF" + fixture("extrato-utf8.ofx")},
        {"XML in Windows-1252 declared so",
         platform::toWin1252(QString::fromUtf8(xml).replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1252\"")))},
        {"XML in Windows-1252 declared UTF-8", platform::toWin1252(QString::fromUtf8(xml))},
        {"an XML declaration over values without end tags",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + QByteArray(fixture("extrato-utf8.ofx")).replace("OFXHEADER:100", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.bytes), kMainStatement);
    }
}

TEST(OfxStatement, TwoAccountsInOneFileAndABranchInsideTheAccountNumber) {
    EXPECT_EQ(read(fixture(QStringLiteral("duas-contas.ofx"))),
              (std::vector<std::string>{"[1234|56789-0] saldo 480.00 em 2024-03-14",
                                        "#1 A1-0001|2024-03-14|0000|A1-0001|Depósito|500.00|C",
                                        "#2 A1-0002|2024-03-14|0000|A1-0002|Tarifa|20.00|D",
                                        "[4321|11111-1] saldo -65.25 em 2024-03-15",
                                        "#3 B1-0001|2024-03-14|0000|B1-0001|Pagamento de boleto|75.25|D",
                                        "#4 B1-0002|2024-03-15|0000|B1-0002|Rendimento|10.00|C", "encurtados 0"}));
}

TEST(OfxStatement, TheBranchIsTakenFromTheAccountNumberOnlyWhenBothAreThere) {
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
        EXPECT_EQ(read(bytes).at(0), c.key + " saldo 2003.70 em 2024-03-12");
    }
}

// Changes to the first transaction of the Windows-1252 file, and the line it then reads as.
TEST(OfxStatement, VariantsOfOneTransaction) {
    const QString original = QStringLiteral("<MEMO>Cheque compensado\r\n");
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
        QString text = platform::fromWin1252(fixture(QStringLiteral("extrato-1252.ofx")));
        ASSERT_TRUE(text.contains(original));
        text.replace(original, c.replacement);
        const std::vector<std::string> lines = read(platform::toWin1252(text));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
    }
}

TEST(OfxStatement, ValuesOfAmountsAndDates) {
    const struct {
        const char* amount;
        const char* posted;
        std::string line;
    } cases[] = {
        {"+1.5", "20240311", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|1.50|C"},
        {"-,75", "20240311120000.000", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|0.75|D"},
        {"0.00", "20240311000000[+9:JST]", "#1 20240311001|2024-03-11|0000|000123|Cheque compensado|0.00|C"},
        {"-0012", "20240229", "#1 20240311001|2024-02-29|0000|000123|Cheque compensado|12.00|D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        QByteArray bytes = fixture(QStringLiteral("extrato-1252.ofx"));
        bytes.replace("<TRNAMT>-150.50", QByteArray("<TRNAMT>") + c.amount);
        bytes.replace("<DTPOSTED>20240311120000[-3:BRT]", QByteArray("<DTPOSTED>") + c.posted);
        EXPECT_EQ(read(bytes).at(1), c.line);
    }
}

TEST(OfxStatement, WhatIsNotACompleteBankStatementIsRefusedNamingFileAndTransaction) {
    const QString tooLong = QString(70, u'9');
    const struct {
        const char* name;
        QByteArray bytes;
        std::string message;
    } cases[] = {
        {"credit card", fixture("cartao.ofx"), "Arquivo extrato.ofx: é um extrato de cartão de crédito, não de conta bancária."},
        {"cut in a transaction", fixture("quebrado.ofx"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: o arquivo termina antes do fim de <STMTTRN> (linha 56): está incompleto."},
        {"end tag of nothing open", QByteArray(fixture("extrato-1252.ofx")).replace("</BANKTRANLIST>", "</BANKTRANLST>"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: </BANKTRANLST> na linha 70 fecha um elemento que não está aberto."},
        {"XML not well formed", QByteArray(fixture("extrato-211.ofx")).replace("</MEMO>", "</MEMOS>"),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: XML malformado na linha 38, coluna 31."},
        {"XML cut", fixture("extrato-211.ofx").left(900),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: o arquivo termina antes do fim do documento XML: está incompleto."},
        {"sign-on only", "OFXHEADER:100\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<CODE>0\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n",
         "Arquivo extrato.ofx: não contém extrato de conta bancária."},
        {"not OFX at all", "0001;12345-6;x;12032024", "Arquivo extrato.ofx: não é um arquivo OFX legível: não há conteúdo OFX."},
        {"no account number", QByteArray(fixture("extrato-1252.ofx")).replace("<ACCTID>56789-0", "<ACCTID>"),
         "Arquivo extrato.ofx: o extrato da linha 29 não diz a conta (ACCTID)."},
        {"bad amount", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>-35.9", "<TRNAMT>-35.9O"),
         "Transação 3 (FITID \"TX-2024-03-12-0000000003-TARIFA\") de extrato.ofx: valor (TRNAMT) inválido \"-35.9O\"."},
        {"thousands separator", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>1200,00", "<TRNAMT>1.200,00"),
         "Transação 2 (FITID \"20240311002\") de extrato.ofx: valor (TRNAMT) inválido \"1.200,00\"."},
        {"long bad amount quoted short", QByteArray(fixture("extrato-1252.ofx")).replace("<TRNAMT>89.10", "<TRNAMT>x" + tooLong.toLatin1()),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: valor (TRNAMT) inválido \"x" + std::string(58, '9') + "…\"."},
        {"month 13", QByteArray(fixture("extrato-1252.ofx")).replace("<DTPOSTED>20240312080000", "<DTPOSTED>20241312080000"),
         "Transação 4 (FITID \"20240312004\") de extrato.ofx: data (DTPOSTED) inválida \"20241312080000[-3:BRT]\"."},
        {"no posting date", QByteArray(fixture("extrato-1252.ofx")).replace("<DTPOSTED>20240312\r\n", ""),
         "Transação 3 (FITID \"TX-2024-03-12-0000000003-TARIFA\") de extrato.ofx: data (DTPOSTED) inválida \"\"."},
        {"no FITID", QByteArray(fixture("extrato-1252.ofx")).replace("<FITID>20240311001\r\n", "").replace("<TRNAMT>-150.50", "<TRNAMT>abc"),
         "Transação 1 (sem FITID) de extrato.ofx: valor (TRNAMT) inválido \"abc\"."},
        {"nesting without end", "OFXHEADER:100\r\n\r\n<OFX>" + QByteArray("<A>").repeated(200000),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: elementos aninhados demais na linha 3."},
        {"XML nesting without end", "<?xml version=\"1.0\"?>\n<OFX>" + QByteArray("<A>").repeated(200000),
         "Arquivo extrato.ofx: não é um arquivo OFX legível: elementos aninhados demais na linha 2."},
        {"FITID longer than OFX allows", QByteArray(fixture("extrato-1252.ofx")).replace("<FITID>20240311002", "<FITID>" + QByteArray(256, 'F')),
         "Transação 2 (FITID \"" + std::string(59, 'F') + "…\") de extrato.ofx: FITID com mais de 255 caracteres."},
        {"bad balance", QByteArray(fixture("extrato-1252.ofx")).replace("<BALAMT>2003.70", "<BALAMT>2.003,70"),
         "Arquivo extrato.ofx: saldo (BALAMT) inválido \"2.003,70\" na linha 71."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.bytes), c.message);
    }
}

TEST(OfxStatement, ContentNotTheNameTellsAnOfxFile) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool ofx;
    } cases[] = {
        {"SGML header", fixture("extrato-1252.ofx"), true},
        {"XML form", fixture("extrato-211.ofx"), true},
        {"header after a byte-order mark and blanks", "\xEF\xBB\xBF\r\n ofxheader:100\r\n", true},
        {"no header, only the element", "<OFX>\n<BANKMSGSRSV1>", true},
        {"statement file line", "0001;12345-6;x;12032024;x;0000;x;1;x;TARIFA;00000000000001000;D\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofx::looksLikeOfx(c.bytes), c.ofx);
    }
}

}  // namespace
