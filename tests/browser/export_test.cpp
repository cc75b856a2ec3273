// "Exportar" through the main window, and the exporter over rows: the files read back give the
// listed rows in the order shown (the XLSX opened as the zip it is).
#include "statement_window.h"

#include "browser/statement_columns.h"
#include "browser/statement_export.h"
#include "firebird/query.h"
#include "window_controls.h"

#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <map>

using testsupport::control;
using testsupport::march;

namespace {

// The cells of one sheet of a workbook: row and column (from 1 and A) to the value as stored,
// numbers as their text, inline strings as their text.
using Cells = std::map<QString, QString>;

// Runs the external unzip tool, whose -p writes the part's bytes to standard output. Errors and
// the exit code are not looked at: without the tool or the part the result is empty, sheetCells
// then gives no cells, and the first cells.at throws.
QByteArray unzipped(const QString& workbook, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, part});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// The workbook's escape of control characters: _x000D_ is a carriage return.
QString unescaped(QString text) {
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    // The search goes on one character past each replacement, so a character that came from an
    // escape cannot start another one. "_x005F_x000D_" becomes "_x000D_" and stays so, as _x005F_
    // is itself an escaped underscore; starting again at the same place would wrongly turn it into
    // a carriage return.
    for (auto match = escape.match(text); match.hasMatch(); match = escape.match(text, match.capturedStart() + 1))
        text.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toUShort(nullptr, 16)));
    return text;
}

// A value belongs to the cell whose start tag was read last, so the reference is kept until its v
// or t element comes. A cell with neither gets no entry, which is why a count of 0 means "no
// value" and not "no cell".
Cells sheetCells(const QByteArray& xml) {
    Cells cells;
    QXmlStreamReader reader(xml);
    QString cell;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == u"c") cell = reader.attributes().value(QStringLiteral("r")).toString();
        else if (reader.name() == u"v" || reader.name() == u"t") cells[cell] = unescaped(reader.readElementText());
    }
    return cells;
}

// Counting from 30 December 1899 makes up for the 29 February 1900 that spreadsheet serials
// include, so it holds from 1 March 1900 on: 45352 gives 1 March 2024. Text that is no whole
// number counts as 0 and gives the base date itself.
QDate fromSerial(const QString& serial) { return QDate(1899, 12, 30).addDays(serial.toInt()); }

class ExportTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The entries carry what an export can spoil: a document of leading zeros, the CSV
        // separator, quotes, a line break inside a text, and a text that begins like a formula.
        // Amounts rise with the dates, so descending by amount is also the reverse of the list's
        // own order.
        insert({{march(1), "00000000000000001", "ABERTURA", 0.5},
                {march(2), "DOC;2", "PAGTO \"URGENTE\"", 40, "D", "0101", testsupport::kAccountAg,
                 testsupport::kAccountConta, QStringLiteral("SIM"), QStringLiteral("primeira\r\nsegunda")},
                {march(3), "3", "=HYPERLINK(\"x\")", 1234.5, "*"}});
        openWindow(march(1), march(31));
        window->show();
        // The header clicks of sortByAmountDescending use on-screen positions, so the window must
        // be laid out and shown first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The answer has to be queued before the click, because click() runs the export before it
    // returns; the tests look at messages and files straight afterwards.
    void exportTo(const QString& name) {
        dialogs.answerSaveFile(dir.filePath(name));
        control<QPushButton>(*window, "BtExportar")->click();
    }
    // The first click on the title sorts ascending and the second turns it round. One click would
    // not do: ascending amounts give 0.5, 40, 1234.5, the same order as the unsorted list.
    void sortByAmountDescending() {
        QHeaderView* titles = control<QTableView>(*window, "RxDBGrid1")->horizontalHeader();
        const QPoint at(titles->sectionViewportPosition(browser::ColValor) + 5, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    QTemporaryDir dir;
};

TEST_F(ExportTest, CsvIsWhatABrazilianSpreadsheetOpensInTheOrderShown) {
    sortByAmountDescending();
    exportTo(QStringLiteral("lista.csv"));
    // The suggestion ends in .xlsx whatever is chosen later; here the name answered, lista.csv,
    // decides the format.
    EXPECT_EQ(dialogs.suggestedSaveNames, QStringList{"extrato-0001-12345-6-2024-03-01-2024-03-31.xlsx"});
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"3 lançamentos exportados para lista.csv."});
    QFile file(dir.filePath(QStringLiteral("lista.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark";
    EXPECT_EQ(
        QString::fromUtf8(bytes.mid(3)),
        QStringLiteral("Data;A.G. Origem;Documento;Histórico;Valor;Situação;Localizado;Obs\r\n"
                       // A text a spreadsheet would run as a formula stays text.
                       "03/03/2024;0101;3;\"'=HYPERLINK(\"\"x\"\")\";1234,50;*;NÃO;\r\n"
                       "02/03/2024;0101;\"DOC;2\";\"PAGTO \"\"URGENTE\"\"\";40,00;D;SIM;\"primeira\r\nsegunda\"\r\n"
                       "01/03/2024;0101;00000000000000001;ABERTURA;0,50;C;NÃO;\r\n"));
    // The directory is new for this test, so a leftover from writing would show up as a second
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lista.csv"}) << "no temporary file left";
}

TEST_F(ExportTest, XlsxHoldsRealDatesAndNumbersUnderAFrozenBoldHeading) {
    exportTo(QStringLiteral("lista"));  // no suffix: a workbook
    const QString path = dir.filePath(QStringLiteral("lista.xlsx"));
    ASSERT_TRUE(QFile::exists(path));
    // Nothing was sorted here, so the rows are in date order: titles in row 4, entries in rows 5
    // to 7.
    const Cells cells = sheetCells(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(cells.at("A1"), QStringLiteral("Conta: 0001 - 12345-6"));
    EXPECT_EQ(cells.at("A2"), QStringLiteral("De: 01/03/2024 até 31/03/2024"));
    const QStringList titles{"Data", "A.G. Origem", "Documento", "Histórico", "Valor", "Situação", "Localizado", "Obs"};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(cells.at(QString(QChar(u'A' + column)) + u'4'), titles[column]);
    EXPECT_EQ(fromSerial(cells.at("A5")), march(1));
    EXPECT_EQ(cells.at("E5").toDouble(), 0.5);
    EXPECT_EQ(fromSerial(cells.at("A6")), march(2));
    EXPECT_EQ(cells.at("C6"), QStringLiteral("DOC;2"));
    EXPECT_EQ(cells.at("D6"), QStringLiteral("PAGTO \"URGENTE\""));
    EXPECT_EQ(cells.at("E6").toDouble(), 40);
    // An XML reader turns a raw CR LF into a single LF, so the carriage return only comes back if
    // the exporter wrote it escaped.
    EXPECT_EQ(cells.at("H6"), QStringLiteral("primeira\r\nsegunda"));
    EXPECT_EQ(cells.at("D7"), QStringLiteral("=HYPERLINK(\"x\")")) << "a string cell, not a formula";
    EXPECT_EQ(cells.count("A8"), 0u);

    // sheetCells keeps values only, so the frozen rows, column widths and absence of formulas are
    // looked for in the raw XML.
    const QString sheet = QString::fromUtf8(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("ySplit=\"4\"")) && sheet.contains(QStringLiteral("state=\"frozen\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<cols>")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>")));
    const QString styles = QString::fromUtf8(unzipped(path, QStringLiteral("xl/styles.xml")));
    // The date cells hold bare serials, and a number format is what makes them read as dates. This
    // checks that the formats are in the workbook, not which cells use them.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
}

TEST_F(ExportTest, AFolderThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    // The folder "falta" is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath(QStringLiteral("falta/lista.xlsx"));
    dialogs.answerSaveFile(path);
    control<QPushButton>(*window, "BtExportar")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Não foi possível criar \"%1\"").arg(path)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// Rows the read-ahead has not brought yet are read first, with the window's bar and Parar: a stop
// there writes no file, as a stop while writing does, rather than a list cut short.
using ExportLongList = browsertest::StatementWindowTest;

TEST_F(ExportLongList, StoppedWhileTheRestOfTheListIsReadWritesNoFile) {
    insertNumberedEntries(60000);
    openWindow(QDate(2024, 3, 1), QDate(2026, 12, 31));
    auto* list = control<fb::Query>(*window, "Qry_Extratos");
    // Without rows still to read the stop would fall in the writing instead, and the test would
    // prove something else.
    ASSERT_FALSE(list->allFetched());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.csv"));
    dialogs.answerSaveFile(path);
    bool barShown = false;
    // Must be set up before the click, which does not return until the export has ended.
    pressStopWhenTheWindowFirstAnswers(barShown);
    control<QPushButton>(*window, "BtExportar")->click();
    EXPECT_TRUE(barShown);
    // Rows still unread show that the stop came during the reading.
    EXPECT_FALSE(list->allFetched());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Exportação interrompida; nenhum arquivo foi gravado."});
    EXPECT_FALSE(QFile::exists(path));
    // isHidden asks about the button itself; isVisible would also be false merely because its
    // window is not shown.
    EXPECT_TRUE(control<QPushButton>(*window, "BtParar")->isHidden());
}

// The callback agrees up to 2 rows and refuses at 3, so of ten rows exactly three count as
// written. An exporter that asked only now and then, or at the end, would report another number.
TEST(Exporter, StopsWhereTheProgressSaysSoInBothFormats) {
    const std::vector<browser::StatementRow> rows(10,
                                                  browser::StatementRow{march(1), "1", "H", "0101", 1, "C", "NÃO", {}});
    for (browser::ExportFormat format : {browser::ExportFormat::Csv, browser::ExportFormat::Xlsx}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const browser::ExportResult result = browser::exportStatement(buffer, format, {}, browser::statementRows(rows),
                                                                      [](int written) { return written < 3; });
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.rows, 3);
    }
}

}  // namespace
