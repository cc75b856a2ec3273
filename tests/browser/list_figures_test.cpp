// The line's figures summed a slice of the period at a time: the same line as one statement over
// the whole period, and Parar while they take long.
#include "statement_window.h"
#include "window_controls.h"

#include "browser/list_figures.h"
#include "browser/radio_group.h"
#include "browser/read_ahead.h"
#include "firebird/query.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

QDate march(int day) { return QDate(2024, 3, day); }

class PeriodFiguresTest : public browsertest::StatementWindowTest {};

TEST_F(PeriodFiguresTest, SlicesOfAnySizeAddUpToTheWholePeriodsLine) {
    // Cents that doubles do not hold exactly; days with entries next to empty ones; an entry of
    // another account and one after the period.
    insert({{march(1), "1", "DEPOSITO", 100.1},
            {march(1), "2", "TARIFA", 12.35, "D"},
            {march(2), "3", "BLOQ", 750.07, "*"},
            {march(2), "4", "DEPOSITO", 0.1},
            {march(2), "5", "DEPOSITO", 0.2},
            {march(5), "6", "TARIFA", 7.01, "D"},
            {march(30), "7", "DEPOSITO", 1234.56},
            {march(31), "8", "DEPOSITO", 0.3},
            {march(1), "9", "DEPOSITO", 5, "C", "0101", "0002", "777-0"},
            {QDate(2024, 4, 1), "10", "DEPOSITO", 999}});
    testsupport::Session session(db);
    fb::Query query(session.database, session.transaction);
    const struct {
        const char* name;
        browser::StatementFilter filter;
    } lists[] = {
        {"every entry", {browsertest::kAccount, march(1), march(31)}},
        {"credits", {browsertest::kAccount, march(1), march(31), {}, browser::Situation::Credit}},
        {"one history", {browsertest::kAccount, march(1), march(31), QStringLiteral("DEPOSITO")}},
        {"a period that ends before it begins", {browsertest::kAccount, march(31), march(1)}},
        {"one day", {browsertest::kAccount, march(2), march(2)}},
    };
    // 1: each day alone, empty days between; 2: a slice ends on the 2nd, the next (3rd-4th)
    // holds nothing; 29: the 30th starts the second slice; 0: paced by time.
    for (const auto& list : lists) {
        const browser::ListFigures whole = browser::listFigures(query, list.filter);
        for (const int days : {1, 2, 4, 29, 0}) {
            browser::PeriodFigures pieces(query);
            pieces.setSliceDays(days);
            pieces.start(list.filter);
            int slices = 0;
            while (!pieces.sumNext()) ASSERT_LT(++slices, 100) << list.name;
            EXPECT_EQ(pieces.figures().count, whole.count) << list.name << ", slices of " << days;
            EXPECT_EQ(browser::figuresLine(pieces.figures(), {}, true), browser::figuresLine(whole, {}, true))
                << list.name << ", slices of " << days;
            EXPECT_EQ(pieces.daysDone(), pieces.periodDays()) << list.name;
        }
    }
    EXPECT_EQ(browser::figuresLine(browser::listFigures(query, lists[0].filter), {}, true),
              QStringLiteral("8 lançamentos | Créditos 1.335,26 | Débitos 19,36 | Bloqueados 750,07"));
}

class FiguresInTheWindow : public browsertest::StatementWindowTest {
protected:
    QString line() const { return control<QLabel>(*window, "LContagem")->text(); }
    QPushButton* parar() const { return control<QPushButton>(*window, "BtParar"); }
    // A day per slice: the bar and Parar come at the tenth.
    void openSlowly(QDate from, QDate to) {
        openWindow(from, to);
        control<browser::PeriodFigures>(*window, "periodFigures")->setSliceDays(1);
        window->show();
    }
    void chooseSituation(const QString& caption) {
        for (QRadioButton* button : control<browser::RadioGroup>(*window, "RSituacao")->findChildren<QRadioButton*>())
            if (button->text() == caption) QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(FiguresInTheWindow, PararStopsThemWithoutStaleFiguresAndANewerListDropsTheSlicesDue) {
    insertNumberedEntries(2500);  // 25 days of credits
    insert({{march(20), "D1", "TARIFA", 12.5, "D"}});
    openSlowly(march(1), march(31));

    // A newer list while the slices run: the line waits for its own figures, never a sum of
    // the earlier list's slices.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parar()->isVisible(); }));
    EXPECT_FALSE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_GT(control<QProgressBar>(*window, "P1")->value(), 0);
    EXPECT_EQ(line(), QString());
    chooseSituation(QStringLiteral("Débito"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line().isEmpty(); }));
    EXPECT_EQ(line(), QStringLiteral("1 lançamento"));
    EXPECT_FALSE(parar()->isVisible());
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);

    // Parar: the line says they were not counted, and stays so; no slice comes after it.
    chooseSituation(QStringLiteral("Todas"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parar()->isVisible(); }));
    parar()->click();
    const QString stopped = QStringLiteral("Contagem interrompida (F5 conta de novo)");
    EXPECT_EQ(line(), stopped);
    EXPECT_FALSE(parar()->isVisible());
    EXPECT_TRUE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->value(), 0);
    for (int turn = 0; turn < 50; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(line(), stopped);
    EXPECT_FALSE(parar()->isVisible());

    // F5 counts them again.
    control<QAction>(*window, "Atualizar1")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line().isEmpty() && line() != stopped; }));
    EXPECT_EQ(line(), QStringLiteral("2501 lançamentos"));
}

// A long task meanwhile (an export reading the rest of the list) has the bar and Parar: its
// Parar stops it, not the figures, which take the bar again once it ended.
TEST_F(FiguresInTheWindow, ALongTasksPararIsItsOwnAndTheFiguresTakeTheBarBackAfterIt) {
    insertNumberedEntries(60000);
    openWindow(march(1), QDate(2026, 12, 31));
    control<browser::ListReadAhead>(*window, "listReadAhead")->setCap(0);
    control<browser::PeriodFigures>(*window, "periodFigures")->setSliceDays(30);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return parar()->isVisible(); }));

    QTemporaryDir dir;
    dialogs.answerSaveFile(dir.filePath(QStringLiteral("lista.csv")));
    // Runs when the export's reading first lets the window breathe.
    QTimer::singleShot(0, window.get(), [&] { parar()->click(); });
    control<QPushButton>(*window, "BtExportar")->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Exportação interrompida; nenhum arquivo foi gravado."});

    ASSERT_TRUE(QTest::qWaitFor([&] { return parar()->isVisible() || !line().isEmpty(); }));
    EXPECT_TRUE(parar()->isVisible()) << line().toStdString();
    EXPECT_EQ(control<QProgressBar>(*window, "P1")->maximum(), 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line().isEmpty(); }));
    EXPECT_EQ(line(), QStringLiteral("60000 lançamentos"));
    EXPECT_FALSE(parar()->isVisible());
}

}  // namespace
