// The statement import through the main window's "Importar" and "Limpar" buttons, on embedded
// databases: what is stored, what is skipped, what a bad file leaves behind.
#include "bank_file.h"
#include "history_schema.h"
#include "qstring_printer.h"
#include "statement_window.h"

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/win1252.h"
#include "screen_click.h"
#include "window_controls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using testsupport::control;

namespace {

using platform::MessageKind;
using testsupport::bankFileBytes;
using testsupport::bankLine;

const QString kDone = QStringLiteral("Importação Concluída.");
const QDate kDay = testsupport::kBankLineDay;  // the date of every line that names none

class Import : public browsertest::StatementWindowTest {
protected:
    // The window as the start-up leaves it, with the period chosen by the user.
    void openWindow(QDate from = kDay, QDate to = kDay) {
        StatementWindowTest::openWindow(from, to);
        window->FillHistories();
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(files.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }

    // Answers the open dialog with the file and presses "Importar".
    void importFile(const QString& path) {
        dialogs.answerOpenFile(path);
        control<QPushButton>(*window, "BtImportar")->click();
    }
    void importLines(const QStringList& lines, const QString& name = QStringLiteral("extrato.bbt")) {
        importFile(writeFile(name, bankFileBytes(lines)));
    }

    // Every row of the table, ordered, as "key|date|AGO|DOCUMENTO|HISTORICO|VALOR|SITUACAO|LOCALIZADO|OBS".
    QStringList storedRows() const {
        testsupport::Session session(db);
        fb::Query& query = session.query;
        query.setSql(
            {QStringLiteral("SELECT AG ||' - '|| CONTA AS CHAVE, DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO,"),
             QStringLiteral("LOCALIZADO, COALESCE(OBS, '<null>') AS OBS FROM EXTRATOS"),
             QStringLiteral("ORDER BY 1, DATA, DOCUMENTO, VALOR, HISTORICO")});
        query.open();
        QStringList rows;
        for (bool more = query.first(); more; more = query.next()) {
            rows << QStringList{query.field(QStringLiteral("CHAVE")).asString(),
                                query.field(QStringLiteral("DATA")).asDate().toString(Qt::ISODate),
                                query.field(QStringLiteral("AGO")).asString(),
                                query.field(QStringLiteral("DOCUMENTO")).asString(),
                                query.field(QStringLiteral("HISTORICO")).asString(),
                                QString::number(query.field(QStringLiteral("VALOR")).asDouble(), 'f', 2),
                                query.field(QStringLiteral("SITUACAO")).asString(),
                                query.field(QStringLiteral("LOCALIZADO")).asString(),
                                query.field(QStringLiteral("OBS")).asString()}
                        .join(u'|');
        }
        return rows;
    }
    // The DOCUMENTO of every row, in the order of storedRows.
    QStringList storedDocuments() const {
        QStringList documents;
        for (const QString& row : storedRows()) documents << row.section(u'|', 3, 3);
        return documents;
    }

    QStringList tabs() const {
        QStringList captions;
        const QTabBar* tabBar = control<QTabBar>(*window, "TabConta");
        for (int i = 0; i < tabBar->count(); ++i) captions << tabBar->tabText(i);
        return captions;
    }
    QStringList histories() const {
        QStringList items;
        const QComboBox* list = control<QComboBox>(*window, "CAgrupamento");
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        return items;
    }
    QTemporaryDir files;
};

TEST_F(Import, FirstImportIntoAnEmptyTableStoresTheLinesAndFillsTabsAndHistories) {
    openWindow();
    ASSERT_EQ(control<QTabBar>(*window, "TabConta")->count(), 0);
    importLines(
        {bankLine({.documento = "7", .historico = "CHEQUE COMPENSADO   ", .cents = 15050, .ag = "0002", .conta = "9"}),
         bankLine({.documento = "0", .historico = "Saldo Anterior", .cents = 99999, .situacao = "C"}),
         bankLine({.documento = "5", .historico = "Depósito", .cents = 1, .situacao = "*", .ago = "0000"})});

    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(dialogs.messages.at(0).kind, MessageKind::Information);
    // Texts untrimmed, every new entry not located and without a note; the balance line is not an entry.
    EXPECT_EQ(storedRows(), (QStringList{"0001 - 12345-6|2024-03-12|0000|5|Depósito|0.01|*|NÃO|<null>",
                                         "0002 - 9|2024-03-12|0101|7|CHEQUE COMPENSADO   |150.50|D|NÃO|<null>"}));
    EXPECT_EQ(tabs(), (QStringList{"0001 - 12345-6", "0002 - 9"}));
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->currentIndex(), 0);
    // The stored text keeps its blanks; the history list shows it without the trailing ones.
    EXPECT_EQ(histories(), (QStringList{"Todos", "CHEQUE COMPENSADO", "Depósito"}));
    EXPECT_EQ(listDocuments(), QStringList{"5"});
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
}

TEST_F(Import, TheOpenDialogStartsInTheFolderOfTheLastImport) {
    // Settings of this process alone: the import tests that run beside it remember their folders.
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    openWindow();
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString path = QDir(other.path()).filePath(QStringLiteral("outro.bbt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bankFileBytes({bankLine({.documento = "7"})}));
    file.close();
    importFile(path);
    dialogs.answerOpenFile(QString());  // cancelled: nothing changes
    control<QPushButton>(*window, "BtImportar")->click();
    importLines({bankLine({.documento = "8"})});
    dialogs.answerOpenFile(QString());
    control<QPushButton>(*window, "BtImportar")->click();
    ASSERT_EQ(dialogs.openFolders.size(), 4);
    EXPECT_EQ(dialogs.openFolders[1], other.path());
    EXPECT_EQ(dialogs.openFolders[2], other.path());
    EXPECT_EQ(dialogs.openFolders[3], files.path());
}

TEST_F(Import, BalanceLinesAreNeverStored) {
    openWindow();
    importLines({bankLine({.documento = "1", .historico = "Saldo Anterior"}),
                 bankLine({.documento = "2", .historico = "  S A L D O  "}),
                 bankLine({.documento = "3", .historico = "S A L D O"}),
                 bankLine({.documento = "4", .historico = "S A L D O S"})});
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(storedDocuments(), QStringList{"4"});
}

TEST_F(Import, DuplicatesAreCountedPerOccurrenceOfAllEightValues) {
    openWindow();
    const QString fee = bankLine({.documento = "9", .historico = "TARIFA PACOTE"});
    const QStringList first{bankLine({.documento = "1"}), fee, fee,
                            bankLine({.documento = "9", .historico = "TARIFA PACOTE", .cents = 1200})};
    importLines(first);
    // Two identical fees of one day are two entries; an entry that differs only in its amount is another one.
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "9", "9", "9"}));

    dialogs.answerQuestion(true);  // the same file again
    importLines(first);
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "9", "9", "9"}));

    // A later statement of the same days: the lines already stored are skipped, a third identical
    // fee of that day and the new entry are stored.
    importLines({fee, fee, fee, bankLine({.documento = "2", .cents = 500}), bankLine({.documento = "1"})},
                QStringLiteral("posterior.bbt"));
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "2", "9", "9", "9", "9"}));
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone, kDone}));
}

TEST_F(Import, LinesDifferingOnlyInTrailingBlanksAreOccurrencesOfOneEntry) {
    // The database compares texts without their trailing blanks, so do the occurrences in a file.
    openWindow();
    const QStringList lines{bankLine({.historico = "TARIFA"}), bankLine({.historico = "TARIFA  "}),
                            bankLine({.historico = "TARIFA"})};
    importLines(lines);
    EXPECT_EQ(storedRows().size(), 3);
    dialogs.answerQuestion(true);  // the same file again
    importLines(lines);
    EXPECT_EQ(storedRows().size(), 3);
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone}));
}

// A file sorted by date across accounts: each account counts its own occurrences, so equal fees
// of one account and day stay separate whatever lines of other accounts come between them; where
// an account's date goes back (a joined or overlapping export), its lines are matched against
// what is stored.
TEST_F(Import, EqualEntriesOfAnAccountAndDayStaySeparateAcrossOtherAccountsAndJoinedExportsAreMatched) {
    openWindow();
    const QString fee = bankLine({.documento = "9", .historico = "TARIFA PACOTE", .cents = 1500});
    const auto other = [](const char* documento) {
        return bankLine({.documento = documento, .ag = "0002", .conta = "9"});
    };
    const QStringList interleaved{fee, other("a"), fee, other("b"), fee, other("c")};
    importLines(interleaved);
    EXPECT_EQ(dialogs.messages.back().text.section(u'\n', 1, 1), QStringLiteral("6 lançamentos gravados."));

    const QString nextDay = bankLine({.documento = "10", .data = kDay.addDays(1)});
    // The same day exported again after the next one, joined to it: nothing new but a fourth fee.
    importLines(QStringList{nextDay} + interleaved + QStringList{fee}, QStringLiteral("juntos.bbt"));
    EXPECT_EQ(dialogs.messages.back().text.section(u'\n', 1, 2),
              QStringLiteral("2 lançamentos gravados.\n6 já estavam gravados e foram ignorados."));
    // Account 0002's own date never changed: its second run of the day holds new entries.
    importLines(interleaved + QStringList{nextDay} + interleaved, QStringLiteral("sobreposto.bbt"));
    EXPECT_EQ(dialogs.messages.back().text.section(u'\n', 1, 2),
              QStringLiteral("3 lançamentos gravados.\n10 já estavam gravados e foram ignorados."));
    EXPECT_EQ(storedDocuments(), (QStringList{"9", "9", "9", "9", "10", "a", "a", "b", "b", "c", "c"}));
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone, kDone}));
}

// Banks that pad their fields wider than the columns import as the server stores them: the
// blanks past the width dropped, the duplicate count finding the row again.
TEST_F(Import, FieldsPaddedWiderThanTheirColumnsAreStoredCutToTheWidth) {
    openWindow();
    const auto blanks = [](int n) { return QString(n, u' '); };
    const QStringList lines{bankLine({.documento = "7" + blanks(40),
                                      .historico = "TARIFA" + blanks(40),
                                      .ago = "0000" + blanks(30),
                                      .ag = "0001" + blanks(30),
                                      .conta = "12345-6" + blanks(30)})};
    importLines(lines);
    dialogs.answerQuestion(true);  // the same file again
    importLines(lines);
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone}));
    EXPECT_EQ(dialogs.messages.back().text.section(u'\n', 1, 2),
              QStringLiteral("0 lançamentos gravados.\n1 já estava gravado e foi ignorado."));
    const QStringList row{"0001" + blanks(6) + " - 12345-6" + blanks(13),
                          "2024-03-12",
                          "0000" + blanks(6),
                          "7" + blanks(19),
                          "TARIFA" + blanks(24),
                          "10.00",
                          "D",
                          "NÃO",
                          "<null>"};
    EXPECT_EQ(storedRows(), QStringList{row.join(u'|')});
    // A letter past the width is still refused, naming the field.
    dialogs.messages.clear();
    importLines({bankLine({.documento = "8", .historico = "TARIFA" + blanks(40) + "X"})}, QStringLiteral("letra.bbt"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.section(u'\n', 0, 0),
              QStringLiteral("Linha 1 de letra.bbt: o histórico tem 47 caracteres; o máximo é 30."));
}

TEST_F(Import, NewAccountsAndHistoriesAppearKeepingTheSelection) {
    openWindow();
    importLines({bankLine({.documento = "1", .historico = "B", .ag = "0002", .conta = "5"})});
    control<QComboBox>(*window, "CAgrupamento")->setCurrentIndex(1);
    ASSERT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentText(), QStringLiteral("B"));

    importLines({bankLine({.documento = "2", .historico = "A", .ag = "0001", .conta = "9"}),
                 bankLine({.documento = "3", .historico = "A", .ag = "0002", .conta = "5"})});
    EXPECT_EQ(tabs(), (QStringList{"0001 - 9", "0002 - 5"}));
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->tabText(control<QTabBar>(*window, "TabConta")->currentIndex()),
              QStringLiteral("0002 - 5"));
    EXPECT_EQ(histories(), (QStringList{"Todos", "A", "B"}));
    EXPECT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentText(), QStringLiteral("B"));
    EXPECT_EQ(listDocuments(), QStringList{"1"});
}

TEST_F(Import, ASelectionTheCleanupEmptiedFallsBackToTheFirstTabAndTodos) {
    // The only entry of account "0003 - 1" is a credit the clean-up removes.
    insert({{kDay, "1", "Cobrança", 10, "C", "0101", "0003", "1"}});
    openWindow();
    QComboBox* historyList = control<QComboBox>(*window, "CAgrupamento");
    historyList->setCurrentIndex(historyList->findText(QStringLiteral("Cobrança")));
    ASSERT_EQ(tabs(), QStringList{"0003 - 1"});

    importLines({bankLine({.documento = "2"})});
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(tabs(), QStringList{"0001 - 12345-6"});
    EXPECT_EQ(control<QTabBar>(*window, "TabConta")->currentIndex(), 0);
    EXPECT_EQ(histories(), (QStringList{"Todos", "TARIFA"}));
    EXPECT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentIndex(), 0);
    EXPECT_EQ(listDocuments(), QStringList{"2"});
}

// Which rows of one import the clean-up removes: tab "0001 - 12345-6", period 10 to 14 March.
struct CleanupCase {
    const char* documento;
    const char* historico;
    const char* ago;
    const char* situacao;
    QDate data;
    const char* ag;
    bool removed;
};
const CleanupCase kCleanupCases[] = {
    {"v-0000", "Visanet-Função Crédito", "0000", "C", kDay, "0001", true},
    {"v-0001", "Visanet-Função Crédito", "0001", "C", kDay, "0001", false},
    {"v-debito", "Visanet-Função Crédito", "0000", "D", kDay, "0001", false},
    {"v-primeiro-dia", "Visanet-Função Crédito", "0000", "C", QDate(2024, 3, 10), "0001", true},
    {"v-ultimo-dia", "Visanet-Função Crédito", "0000", "C", QDate(2024, 3, 14), "0001", true},
    {"v-antes", "Visanet-Função Crédito", "0000", "C", QDate(2024, 3, 9), "0001", false},
    {"v-depois", "Visanet-Função Crédito", "0000", "C", QDate(2024, 3, 15), "0001", false},
    {"v-outra-conta", "Visanet-Função Crédito", "0000", "C", kDay, "0002", false},
    {"c-0000", "Cobrança", "0000", "C", kDay, "0001", false},
    {"c-0101", "Cobrança", "0101", "C", kDay, "0001", true},
    {"c-debito", "Cobrança", "0101", "D", kDay, "0001", false},
    {"c-depois", "Cobrança", "0101", "C", QDate(2024, 3, 15), "0001", false},
    {"c-outra-conta", "Cobrança", "0101", "C", kDay, "0002", false},
    {"tarifa", "TARIFA", "0000", "C", kDay, "0001", false},
};

QStringList cleanupLines() {
    QStringList lines;
    for (const CleanupCase& c : kCleanupCases)
        lines << bankLine({.documento = c.documento,
                           .historico = c.historico,
                           .situacao = c.situacao,
                           .data = c.data,
                           .ago = c.ago,
                           .ag = c.ag});
    return lines;
}

QStringList keptDocuments() {
    QStringList kept;
    for (const CleanupCase& c : kCleanupCases)
        if (!c.removed) kept << c.documento;
    kept.sort();
    return kept;
}

TEST_F(Import, CleanupRemovesTheTwoCreditKindsOnlyInTheSelectedAccountAndPeriod) {
    // The account's tab exists before: the import's clean-up works on it.
    insert({{QDate(2024, 1, 2), "antigo", "X"}});
    openWindow(QDate(2024, 3, 10), QDate(2024, 3, 14));
    importLines(cleanupLines());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.section(u'\n', 2, 3),
              QStringLiteral("3 lançamentos removidos pela limpeza (Visanet-Função Crédito).\n"
                             "1 lançamento removido pela limpeza (Cobrança)."));
    QStringList stored = storedDocuments();
    stored.removeOne(QStringLiteral("antigo"));
    stored.sort();
    EXPECT_EQ(stored, keptDocuments());
}

TEST_F(Import, LimparRunsTheSameRemovalAlone) {
    openWindow();
    // Stored while no tab existed: the first import cleans nothing.
    importLines(cleanupLines());
    ASSERT_EQ(storedRows().size(), qsizetype(std::size(kCleanupCases)));

    control<QDateEdit>(*window, "Data1")->setDate(QDate(2024, 3, 10));
    control<QDateEdit>(*window, "Data2")->setDate(QDate(2024, 3, 14));
    ASSERT_EQ(control<QTabBar>(*window, "TabConta")->tabText(control<QTabBar>(*window, "TabConta")->currentIndex()),
              QStringLiteral("0001 - 12345-6"));
    control<QPushButton>(*window, "Button1")->click();
    QStringList stored = storedDocuments();
    stored.sort();
    EXPECT_EQ(stored, keptDocuments());
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
}

// A file that ends the import at one line: the lines before it stay, nothing after it is read,
// no clean-up, no refresh, no success message, and the progress bar stays at the bad line.
struct BadFile {
    const char* caseName;
    const char* fileName;
    QByteArray bytes;
    int badLine;
    int lineCount;
    QString message;
};

std::ostream& operator<<(std::ostream& out, const BadFile& file) { return out << file.caseName; }

const QString kGood1 = bankLine({.documento = "1"});
const QString kGood2 = bankLine({.documento = "2"});

QByteArray sixLinesThenABadDate() {
    QStringList lines;
    for (int i = 1; i <= 6; ++i) lines << bankLine({.documento = QString::number(i)});
    lines << bankLine({.documento = "7"}).replace(QStringLiteral("12032024"), QStringLiteral("3113")) << kGood2;
    return bankFileBytes(lines);
}

class BadFiles : public Import, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, EndTheImportAtTheBadLineSayingWhatStayedAndShowTheStoredLines) {
    const BadFile& file = GetParam();
    openWindow();
    importLines({bankLine({.documento = "0", .historico = "Visanet-Função Crédito", .situacao = "C", .ago = "0000"})},
                QStringLiteral("anterior.bbt"));
    ASSERT_EQ(storedDocuments(), QStringList{"0"});  // stored while no tab existed, so not cleaned
    dialogs.messages.clear();
    int largestMaximum = 0;
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, window.get(), [&] {
        largestMaximum = std::max(largestMaximum, control<QProgressBar>(*window, "P1")->maximum());
    });

    importFile(writeFile(QString::fromLatin1(file.fileName), file.bytes));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The exception handler adds its own hint after a blank line.
    const QString message = dialogs.messages[0].text.section(QStringLiteral("\n\n"), 0, 0);
    const QString headline = message.section(u'\n', 0, -2);
    EXPECT_EQ(headline, file.message);
    const int before = file.badLine - 1;
    EXPECT_EQ(
        message.section(u'\n', -1),
        before == 0
            ? QStringLiteral(
                  "Nenhum lançamento novo foi gravado; importar de novo o arquivo corrigido grava só o que falta.")
        : before == 1
            ? QStringLiteral(
                  "1 lançamento das linhas anteriores foi gravado; importar de novo o arquivo corrigido grava só o que falta.")
            : QStringLiteral(
                  "%1 lançamentos das linhas anteriores foram gravados; importar de novo o arquivo corrigido grava só o que falta.")
                  .arg(before));
    QStringList expected{"0"};
    for (int i = 1; i < file.badLine; ++i) expected << QString::number(i);
    EXPECT_EQ(storedDocuments(), expected) << "the clean-up did not run, the lines after the bad one were not read";
    // The list, the tabs and the bar show the table as it now is.
    QStringList listed = listDocuments();
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    EXPECT_EQ(largestMaximum, file.lineCount);

    // The next import works as usual.
    dialogs.messages.clear();
    importLines({bankLine({.documento = "8"})}, QStringLiteral("seguinte.bbt"));
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Import, BadFiles,
    testing::Values(
        BadFile{"blank", "linha-em-branco.bbt", bankFileBytes({kGood1, {}, kGood2}), 2, 3,
                "Linha 2 de linha-em-branco.bbt: a linha tem 1 campo; são necessários 12"},
        BadFile{"blanks", "brancos.bbt", bankFileBytes({kGood1, "      ", kGood2}), 2, 3,
                "Linha 2 de brancos.bbt: a linha tem 1 campo; são necessários 12"},
        BadFile{"eleven_fields", "onze.bbt", bankFileBytes({kGood1, kGood2.section(u';', 0, 10)}), 2, 2,
                "Linha 2 de onze.bbt: a linha tem 11 campos; são necessários 12"},
        BadFile{"bad_date", "extrato.bbt", sixLinesThenABadDate(), 7, 8,
                "Linha 7 de extrato.bbt: data inválida \"3113\""},
        // A 2 MiB bad value is quoted by its first characters only.
        BadFile{"huge_bad_date", "enorme.bbt",
                bankFileBytes({kGood1, bankLine({.documento = "2"}).replace("12032024", QString(2 << 20, u'9'))}), 2, 2,
                "Linha 2 de enorme.bbt: data inválida \"" + QString(59, u'9') + "…\""},
        BadFile{"blank_line_before_the_blank_end", "meio.bbt",
                bankFileBytes({kGood1, kGood2, {}, bankLine({.documento = "3"}), {}, {}}), 3, 4,
                "Linha 3 de meio.bbt: a linha tem 1 campo; são necessários 12"},
        BadFile{"long_history", "historico.bbt",
                bankFileBytes({kGood1, bankLine({.documento = "2", .historico = QString(31, u'H')}),
                               bankLine({.documento = "3"})}),
                2, 3, "Linha 2 de historico.bbt: o histórico tem 31 caracteres; o máximo é 30."},
        // A NUL ends the text, here inside the history of the second line.
        BadFile{"nul_inside_a_line", "nul.bbt",
                bankFileBytes({kGood1}) + platform::toWin1252(kGood2).replace("TARIFA", QByteArray("TAR\0IFA", 7)) +
                    "\r\n" + bankFileBytes({kGood1}),
                2, 2, "Linha 2 de nul.bbt: a linha tem 10 campos; são necessários 12"},
        // The Ctrl-Z line after the first one ends the file.
        BadFile{"binary", "imagem.bbt", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20), 1, 1,
                "Linha 1 de imagem.bbt: a linha tem 1 campo; são necessários 12"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.caseName); });

// Files that are not quite what the bank writes but still import.
// A fault of the database, not of the file: the advice is to import the same file again once
// it is mended, never to correct the file.
TEST_F(Import, AFaultOfTheDatabaseAsksForTheSameFileNotACorrectedOne) {
    const QString again =
        QStringLiteral("Nenhum lançamento novo foi gravado; importar o arquivo de novo grava só o que falta.");
    const struct {
        const char* name;
        std::function<void()> fault;
        QString said;  // in the message
    } cases[] = {
        {"the window's database not connected", [&] { testsupport::windowDatabase(*window).disconnect(); }, {}},
        {"a column missing from the table",
         [&] {
             db.exec(QStringLiteral("DROP TRIGGER EXTRATOS_MARCACOES"));
             db.exec(QStringLiteral("ALTER TABLE EXTRATOS DROP AGO"));
         },
         QStringLiteral("AGO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        openWindow();
        c.fault();
        dialogs.messages.clear();
        importLines({kGood1, kGood2});
        ASSERT_EQ(dialogs.messages.size(), 1u);
        const QString message = dialogs.messages[0].text.section(QStringLiteral("\n\n"), 0, 0);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Linha 1 de extrato.bbt: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(c.said)) << message.toStdString();
        EXPECT_EQ(message.section(u'\n', -1), again);
    }
}

TEST_F(Import, CarriageReturnLineEndsAndAnEndingNulImportNormally) {
    openWindow();
    importFile(writeFile(QStringLiteral("cr.bbt"),
                         platform::toWin1252(QStringList{kGood1, kGood2, bankLine({.documento = "3"})}.join(u'\r'))));
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "2", "3"}));

    // The text ends at a NUL byte: what follows it is not read.
    importFile(writeFile(QStringLiteral("nul.bbt"), bankFileBytes({bankLine({.documento = "4"})}) +
                                                        QByteArray("\0", 1) +
                                                        bankFileBytes({bankLine({.documento = "5"})})));
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone}));
}

// The same statement saved as UTF-8, with and without the byte-order mark, is the same entries:
// another client reads the very bytes a Windows-1252 file stores.
TEST_F(Import, Utf8CopiesOfAFileStoreTheSameBytesAsTheWindows1252File) {
    openWindow();
    const QStringList lines{bankLine({.documento = "1", .historico = "Tarifa Manutenção"}),
                            bankLine({.documento = "2", .historico = "Crédito de Cobrança €", .situacao = "C"})};
    const QByteArray utf8 = (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    importFile(writeFile(QStringLiteral("com-marca.bbt"), "\xEF\xBB\xBF" + utf8));
    importFile(writeFile(QStringLiteral("ansi.bbt"), bankFileBytes(lines)));
    importFile(writeFile(QStringLiteral("sem-marca.bbt"), utf8));
    const QStringList messages = dialogs.messageTexts();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].section(u'\n', 1, 1), QStringLiteral("2 lançamentos gravados."));
    for (int i : {1, 2}) {
        EXPECT_EQ(messages[i].section(u'\n', 1, 2),
                  QStringLiteral("0 lançamentos gravados.\n2 já estavam gravados e foram ignorados."))
            << messages[i].toStdString();
    }
    // The mark is not part of the first entry's branch.
    EXPECT_EQ(tabs(), QStringList{"0001 - 12345-6"});

    window.reset();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.path()});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(
        "SET LIST ON; SELECT CAST(AG || HISTORICO AS VARCHAR(40) CHARACTER SET OCTETS) AS B FROM EXTRATOS ORDER BY DOCUMENTO;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished());
    const QByteArray out = isql.readAllStandardOutput();
    QByteArrayList stored;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("B ")) stored << line.mid(1).trimmed();
    EXPECT_EQ(stored, (QByteArrayList{QByteArray("0001Tarifa Manuten\xE7\xE3o").toHex().toUpper(),
                                      QByteArray("0001Cr\xE9"
                                                 "dito de Cobran\xE7"
                                                 "a \x80")
                                          .toHex()
                                          .toUpper()}))
        << out.toStdString() << isql.readAllStandardError().toStdString();
}

// Blank lines, lines of blanks and a Ctrl-Z after the last entry end the file.
TEST_F(Import, TheBlankEndOfAFileAndAFinalCtrlZAreNotLines) {
    openWindow();
    importFile(writeFile(QStringLiteral("fim.bbt"), bankFileBytes({kGood1, kGood2, {}, "   ", "\t"}) + "\x1A"));
    importFile(writeFile(
        QStringLiteral("fim-colado.bbt"),
        bankFileBytes({bankLine({.documento = "3"})}) + platform::toWin1252(bankLine({.documento = "4"})) + "\x1A"));
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "2", "3", "4"}));
    const QStringList messages = dialogs.messageTexts();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0],
              QStringLiteral("Importação Concluída.\n2 lançamentos gravados.\nArquivo: fim.bbt, 2 linhas."));
    EXPECT_EQ(messages[1],
              QStringLiteral("Importação Concluída.\n2 lançamentos gravados.\nArquivo: fim-colado.bbt, 2 linhas."));
}

// What the clerk is told: stored, skipped, balance lines, clean-up removals, the bank's balance.
TEST_F(Import, TheSummarySaysWhatTheImportDid) {
    insert({{kDay, "antigo", "X"}});
    openWindow();
    const QStringList lines{
        bankLine({.documento = "0", .historico = "Saldo Anterior", .cents = 100000, .situacao = "C"}),
        bankLine({.documento = "1", .historico = "CHEQUE", .cents = 15050}),
        bankLine({.documento = "2", .historico = "Cobrança", .cents = 5000, .situacao = "C"}),
        bankLine({.documento = "3", .historico = "DEPOSITO", .cents = 7500, .situacao = "*"}),
        bankLine({.documento = "0", .historico = "S A L D O", .cents = 89950, .situacao = "C"}),
    };
    importLines(lines);
    dialogs.answerQuestion(true);  // the same file again
    importLines(lines);
    const QString balance = QStringLiteral("Saldo do banco conferido: 0001 - 12345-6, 899,50 em 12/03/2024.\n");
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"Importação Concluída.\n3 lançamentos gravados.\n2 linhas de saldo.\n"
                           "1 lançamento removido pela limpeza (Cobrança).\n" +
                               balance + "Arquivo: extrato.bbt, 5 linhas.",
                           // The removed credit comes back with the file and goes again.
                           "Importação Concluída.\n1 lançamento gravado.\n2 já estavam gravados e foram ignorados.\n"
                           "2 linhas de saldo.\n1 lançamento removido pela limpeza (Cobrança).\n" +
                               balance + "Arquivo: extrato.bbt, 5 linhas."}));
    EXPECT_EQ(storedDocuments(), (QStringList{"1", "3", "antigo"}));
}

// "Mostrar lançamentos" takes the clerk to the account the file stored most entries in, over
// the days of those entries; OK leaves the window as it was.
TEST_F(Import, MostrarLancamentosShowsTheAccountAndDaysTheFileStoredAndOkLeavesTheWindowAlone) {
    insert({{kDay, "antigo", "X"}, {QDate(2024, 2, 15), "anterior", "Y", 10, "C", "0101", "0002", "5"}});
    openWindow();
    control<QComboBox>(*window, "CAgrupamento")->setCurrentIndex(1);
    ASSERT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentText(), QStringLiteral("X"));
    const QTabBar* tabBar = control<QTabBar>(*window, "TabConta");
    const auto shown = [&] {
        return QStringList{tabBar->tabText(tabBar->currentIndex()),
                           control<QDateEdit>(*window, "Data1")->date().toString(Qt::ISODate),
                           control<QDateEdit>(*window, "Data2")->date().toString(Qt::ISODate)};
    };
    const QStringList before = shown();
    ASSERT_EQ(before, (QStringList{"0001 - 12345-6", "2024-03-12", "2024-03-12"}));
    // Two entries of 0002 - 5 (one of them out of order, one already stored) and one of 0003 - 1.
    const QStringList lines{
        bankLine({.documento = "b", .data = QDate(2024, 2, 20), .ag = "0002", .conta = "5"}),
        bankLine({.documento = "c", .data = QDate(2024, 2, 28), .ag = "0003", .conta = "1"}),
        bankLine({.documento = "a", .data = QDate(2024, 2, 3), .ag = "0002", .conta = "5"}),
        bankLine({.documento = "anterior",
                  .historico = "Y",
                  .cents = 1000,
                  .situacao = "C",
                  .data = QDate(2024, 2, 15),
                  .ag = "0002",
                  .conta = "5"}),
    };
    dialogs.answerMessageAction(false);
    importLines(lines, QStringLiteral("fevereiro.bbt"));
    ASSERT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(dialogs.messageActions, QStringList{"Mostrar lançamentos"});
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(listDocuments(), QStringList{"antigo"});

    // Undone by hand and imported again, now with the second button.
    {
        testsupport::Session session(db);
        session.query.setSql({QStringLiteral("DELETE FROM EXTRATOS WHERE DOCUMENTO IN ('a', 'b', 'c')")});
        session.query.execSql();
        session.transaction.commit();
    }
    dialogs.answerQuestion(true);  // the same file again, where a history is kept
    dialogs.answerMessageAction(true);
    importLines(lines, QStringLiteral("fevereiro.bbt"));
    EXPECT_EQ(dialogs.messageActions.last(), QStringLiteral("Mostrar lançamentos"));
    EXPECT_EQ(shown(), (QStringList{"0002 - 5", "2024-02-03", "2024-02-20"}));
    // Every history: the one chosen before would hide them.
    EXPECT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentIndex(), 0);
    EXPECT_EQ(listDocuments(), (QStringList{"a", "anterior", "b"}));

    // A file that stores nothing offers nothing to show.
    dialogs.answerQuestion(true);
    importLines(lines, QStringLiteral("fevereiro.bbt"));
    EXPECT_EQ(dialogs.messageActions.last(), QString());
    EXPECT_EQ(shown(), (QStringList{"0002 - 5", "2024-02-03", "2024-02-20"}));
}

// Stopping keeps what was committed; importing the file again stores the rest.
class StopImport : public Import, public testing::WithParamInterface<const char*> {};

TEST_P(StopImport, KeepsTheCommittedLinesAndSaysHowMany) {
    openWindow();
    window->show();
    constexpr int kLines = 1000;
    QStringList lines;
    for (int i = 1; i <= kLines; ++i) lines << bankLine({.documento = QString::number(i)});
    const std::string how = GetParam();
    bool asked = false;
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, window.get(), [&](int line) {
        if (line != 150 || asked) return;
        asked = true;
        // Delivered when the import next lets the window handle its events.
        if (how == "Esc") {
            QCoreApplication::postEvent(window->windowHandle(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else if (how == "closing the window") {
            QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
        } else {
            EXPECT_TRUE(control<QPushButton>(*window, "BtParar")->isVisible());
            EXPECT_FALSE(control<QPushButton>(*window, "BtImportar")->isVisible());
            testsupport::postScreenClick(*control<QPushButton>(*window, "BtParar"));
        }
    });
    importLines(lines);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString message = dialogs.messages[0].text;
    static const QRegularExpression said(QStringLiteral(
        "^Importação interrompida na linha (\\d+) de extrato.bbt.\n"
        "(\\d+) lançamentos das linhas anteriores foram gravados; importar o arquivo de novo grava só o que falta.$"));
    const QRegularExpressionMatch match = said.match(message);
    ASSERT_TRUE(match.hasMatch()) << message.toStdString();
    const int stored = match.captured(2).toInt();
    EXPECT_EQ(match.captured(1).toInt(), stored + 1);
    EXPECT_GE(stored, 150);
    EXPECT_LT(stored, kLines);
    EXPECT_EQ(storedRows().size(), stored);
    EXPECT_EQ(listDocuments().size(), stored);
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_FALSE(control<QPushButton>(*window, "BtParar")->isVisible());

    importLines(lines);
    EXPECT_EQ(
        dialogs.messages.back().text.section(u'\n', 0, 2),
        QStringLiteral("Importação Concluída.\n%1 lançamentos gravados.\n%2 já estavam gravados e foram ignorados.")
            .arg(QLocale().toString(kLines - stored), QLocale().toString(stored)));
    EXPECT_EQ(storedRows().size(), kLines);
}

INSTANTIATE_TEST_SUITE_P(Import, StopImport, testing::Values("Parar", "Esc", "closing the window"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Before the first line is stored the whole file is read: hashed for the import history where
// the database keeps one, and scanned for its encoding. Parar answers there too.
class StopWhileReading : public Import, public testing::WithParamInterface<bool> {};

TEST_P(StopWhileReading, StoresNothingAndSaysSo) {
    const bool withHistory = GetParam();
    if (!withHistory) testsupport::dropHistoryObjects(db);
    openWindow();
    window->show();
    // Longer than the scan's step between two reports.
    QStringList lines;
    for (int i = 1; i <= 5000; ++i) lines << bankLine({.documento = QString::number(i)});
    bool barShown = false;
    pressStopWhenTheWindowFirstAnswers(barShown);
    importLines(lines);

    EXPECT_TRUE(barShown);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Importação interrompida durante a leitura de extrato.bbt: nada foi gravado."});
    EXPECT_TRUE(storedRows().isEmpty());
    if (withHistory) {
        testsupport::Session session(db);
        EXPECT_EQ(testsupport::scalar(session.database, QStringLiteral("SELECT COUNT(*) FROM EXTRATO_IMPORTACOES")), 0);
    }
    EXPECT_TRUE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_FALSE(control<QPushButton>(*window, "BtParar")->isVisible());
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Import, StopWhileReading, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("TheHashForTheHistory") : std::string("TheScanWithoutAHistory");
});

TEST_F(Import, AFileThatCannotBeOpenedFailsBeforeAnythingIsStoredAndCancellingDoesNothing) {
    openWindow();
    const QString missing = QDir(files.path()).filePath(QStringLiteral("nao-existe.bbt"));
    const QString folder = QDir(files.path()).filePath(QStringLiteral("pasta.bbt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {missing, QStringLiteral("Não foi possível abrir o arquivo \"%1\": o arquivo não existe.").arg(missing)},
        {folder, QStringLiteral("Não foi possível abrir o arquivo \"%1\": é uma pasta, não um arquivo.").arg(folder)},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        importFile(c.path);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.section(QStringLiteral("\n\n"), 0, 0), c.message);
    }

    dialogs.messages.clear();
    importFile(QString());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(storedRows().isEmpty());
}

// Counts the paint events of the progress bar that happen while a file is being imported.
class PaintsDuringImport : public QObject {
public:
    explicit PaintsDuringImport(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint && bar_->value() > 0 && bar_->value() < bar_->maximum())
            ++count;
        return false;
    }

private:
    QProgressBar* bar_;
};

TEST_F(Import, TheProgressBarCountsTheLinesAndTheWindowStaysPainted) {
    openWindow();
    window->show();
    QStringList lines;
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i) lines << bankLine({.documento = QString::number(i), .cents = 100 + i});
    int largestMaximum = 0;
    int steps = 0;
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, window.get(), [&](int value) {
        largestMaximum = std::max(largestMaximum, control<QProgressBar>(*window, "P1")->maximum());
        if (value > 0) ++steps;
    });
    PaintsDuringImport paints(control<QProgressBar>(*window, "P1"));
    // Another window that closes meanwhile (a tooltip going away) does not stop the import.
    QWidget other;
    other.show();
    QObject::connect(control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, &other, [&](int value) {
        if (value == 500) QMetaObject::invokeMethod(&other, &QWidget::close, Qt::QueuedConnection);
    });

    importLines(lines);
    EXPECT_FALSE(other.isVisible());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.section(u'\n', 0, 1),
              QStringLiteral("Importação Concluída.\n2.000 lançamentos gravados."));
    EXPECT_EQ(storedRows().size(), kLines);
    EXPECT_EQ(largestMaximum, kLines);
    EXPECT_GE(steps, kLines);
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    EXPECT_GT(paints.count, 0);
}

}  // namespace
