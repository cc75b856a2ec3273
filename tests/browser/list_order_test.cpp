// The list sorted by a click on a column title, with the current entry kept, and the selected
// rows copied as text, through the main window.
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/aligned_panel.h"
#include "browser/radio_group.h"
#include "browser/read_ahead.h"
#include "browser/statement_columns.h"
#include "firebird/query.h"
#include "window_controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using testsupport::control;
using testsupport::march;

namespace {

QString doc(int n) { return QStringLiteral("%1").arg(n, 17, 10, QChar(u'0')); }

class ListOrderTest : public browsertest::StatementWindowTest {
protected:
    // By date and history: ABERTURA 1, CHEQUE 2, DEPOSITO 3, TARIFA 4, TED 5, DEPOSITO 2.
    void SetUp() override {
        insert({{march(1), doc(1), "ABERTURA", 100},
                {march(2), doc(2), "CHEQUE", 40, "D"},
                {march(2), doc(3), "DEPOSITO", 150.5},
                {march(3), doc(4), "TARIFA", 3, "D"},
                {march(3), doc(5), "TED", 1234.5, "C", "0101", testsupport::kAccountAg, testsupport::kAccountConta,
                 QStringLiteral("SIM"), QStringLiteral("linha 1\r\nlinha 2")},
                {march(4), doc(2), "DEPOSITO", 40}});
        openWindow(march(1), march(31));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTableView* grid() const { return control<QTableView>(*window, "RxDBGrid1"); }
    QHeaderView* titles() const { return grid()->horizontalHeader(); }

    void clickTitle(int column) {
        const int x = titles()->sectionViewportPosition(column) + titles()->sectionSize(column) / 2;
        QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {}, QPoint(x, titles()->height() / 2));
    }
    void clickRow(int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, keys,
                          grid()->visualRect(grid()->model()->index(row, 0)).center());
    }
    QString currentHistory() const {
        return control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("HISTORICO")).asString();
    }
};

TEST_F(ListOrderTest, ATitleSortsByItsColumnBothWaysAndKeepsTheCurrentEntry) {
    clickRow(4);  // TED
    clickTitle(browser::ColValor);
    EXPECT_EQ(listAmounts(), (std::vector<double>{3, 40, 40, 100, 150.5, 1234.5}));
    EXPECT_EQ(currentHistory(), QStringLiteral("TED"));
    EXPECT_EQ(gridCurrentRow(), 5);
    EXPECT_TRUE(titles()->isSortIndicatorShown());
    EXPECT_EQ(titles()->sortIndicatorSection(), browser::ColValor);
    EXPECT_EQ(titles()->sortIndicatorOrder(), Qt::AscendingOrder);
    // The index's order is of no use here: the engine sorts.
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Extratos")->sql().join(u' ').contains(QStringLiteral("PLAN")));

    clickTitle(browser::ColValor);
    // Equal amounts stay in date order.
    EXPECT_EQ(listAmounts(), (std::vector<double>{1234.5, 150.5, 100, 40, 40, 3}));
    EXPECT_EQ(listDocuments()[3], doc(2));
    EXPECT_EQ(currentHistory(), QStringLiteral("TED"));
    EXPECT_EQ(gridCurrentRow(), 0);
    EXPECT_EQ(titles()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ListOrderTest, ASortFarDownTheListKeepsTheCurrentEntryAndASelectionInPieces) {
    insertNumberedEntries(2500);
    openWindow(march(1), march(31));
    // Nothing read ahead: the sort itself reads the list down to where the entries went.
    control<browser::ListReadAhead>(*window, "listReadAhead")->setCap(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QAbstractItemModel* model = grid()->model();
    auto entryAt = [&](int row) {
        return model->index(row, browser::ColDocumento).data().toString() + u'/' +
               model->index(row, browser::ColHistorico).data().toString();
    };
    auto selectedEntries = [&] {
        QStringList entries;
        for (const QModelIndex& index : grid()->selectionModel()->selectedRows()) entries << entryAt(index.row());
        entries.sort();
        return entries;
    };
    clickRow(1);
    clickRow(2, Qt::ControlModifier);
    clickRow(5, Qt::ControlModifier);
    const QStringList selected = selectedEntries();
    const QString current = entryAt(5);
    ASSERT_EQ(selected.size(), 3);

    // Ascending keeps them near the top; descending sends them past the rows the list opens with.
    for (int click = 0; click < 2; ++click) {
        clickTitle(browser::ColDocumento);
        SCOPED_TRACE(click);
        EXPECT_EQ(gridCurrentRow(), currentRow());
        EXPECT_EQ(entryAt(currentRow()), current);
        EXPECT_EQ(selectedEntries(), selected);
    }
    EXPECT_GT(currentRow(), browser::ListReadAhead::kFirstScreen);
}

TEST_F(ListOrderTest, LocateFollowsTheOrderShownAndANewListTakesTheDateOrderAgain) {
    clickTitle(browser::ColHistorico);
    clickTitle(browser::ColHistorico);  // TED, TARIFA, DEPOSITO 3, DEPOSITO 2, CHEQUE 2, ABERTURA
    dialogs.answerInput(QStringLiteral("2"));
    control<QToolButton>(*window, "SpeedButton2")->click();
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(currentHistory(), QStringLiteral("DEPOSITO"));

    for (QRadioButton* button : control<browser::RadioGroup>(*window, "RSituacao")->findChildren<QRadioButton*>())
        if (button->text() == QStringLiteral("Débito")) QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(listDocuments(), (QStringList{doc(2), doc(4)}));
    EXPECT_FALSE(titles()->isSortIndicatorShown());
    EXPECT_TRUE(control<fb::Query>(*window, "Qry_Extratos")
                    ->sql()
                    .join(u' ')
                    .contains(QStringLiteral("ORDER BY DATA, HISTORICO")));
}

TEST_F(ListOrderTest, CtrlCCopiesTheSelectedRowsAsTheGridShowsThem) {
    clickTitle(browser::ColValor);  // 3, 40, 40, 100, 150.5, 1234.5
    clickRow(5);
    clickRow(1, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Data\tA.G. Origem\tDocumento\tHistórico\tValor\tSituação\tLocalizado\tObs\r\n"
                             "02/03/2024\t0101\t00000000000000002\tCHEQUE\t40,00\tD\tNÃO\t\r\n"
                             "03/03/2024\t0101\t00000000000000005\tTED\t1.234,50\tC\tSIM\tlinha 1 linha 2\r\n"));
}

}  // namespace

namespace {

class ListFiguresTest : public browsertest::StatementWindowTest {
protected:
    QString line() const { return control<QLabel>(*window, "LContagem")->text(); }
    QTableView* grid() const { return control<QTableView>(*window, "RxDBGrid1"); }
    // The line once it says `expected`, or as it stands when it did not in time: the list's
    // figures come in the turn of the event loop after it opened.
    QString lineAwaiting(const QString& expected) const {
        static_cast<void>(QTest::qWaitFor([&] { return line() == expected; }));
        return line();
    }
    void select(int from, int to) {
        const QAbstractItemModel* model = grid()->model();
        grid()->selectionModel()->select(
            QItemSelection(model->index(from, 0), model->index(to, browser::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void chooseSituation(const QString& caption) {
        for (QRadioButton* button : control<browser::RadioGroup>(*window, "RSituacao")->findChildren<QRadioButton*>())
            if (button->text() == caption) QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(ListFiguresTest, TheLineCountsTheWholeListAndTheSelectionAndSumsOnlyWithTheBalancesOpen) {
    insertNumberedEntries(2500);  // credits of 1,00 each
    insert({{march(2), "D1", "TARIFA", 12.5, "D"}, {march(2), "B1", "BLOQ", 750, "*"}});
    openWindow(march(1), march(31));
    // Nothing read ahead: the figures cannot come from the rows in memory.
    control<browser::ListReadAhead>(*window, "listReadAhead")->setCap(0);
    const QString all = QStringLiteral("2502 lançamentos");
    EXPECT_EQ(lineAwaiting(all), all);
    ASSERT_LT(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), 2502) << "not all read yet";
    select(0, 0);
    EXPECT_EQ(lineAwaiting(all), all);

    // As an entitled user leaves the panel: the sums, the list's from the database.
    control<browser::AlignedPanel>(*window, "PSaldos")->setPanelHeight(window->balancesPanelHeight(true));
    select(0, 101);  // 1 March (100 credits), then BLOQ and the first credit of 2 March, by history
    testsupport::Session session(db);
    EXPECT_EQ(testsupport::scalar(session.database, QStringLiteral("SELECT CAST(SUM(VALOR) AS INTEGER) FROM EXTRATOS "
                                                                   "WHERE SITUACAO = 'C'")),
              2500);
    const QString sums = QStringLiteral(
        "2502 lançamentos | Créditos 2.500,00 | Débitos 12,50 | Bloqueados 750,00"
        "     Seleção: 102 | Créditos 101,00 | Débitos 0,00 | Bloqueados 750,00");
    EXPECT_EQ(lineAwaiting(sums), sums);

    // The situation choice narrows the figures with the list.
    chooseSituation(QStringLiteral("Débito"));
    const QString debits = QStringLiteral("1 lançamento | Créditos 0,00 | Débitos 12,50 | Bloqueados 0,00");
    EXPECT_EQ(lineAwaiting(debits), debits);
}

TEST_F(ListFiguresTest, TheLineNeverShowsAnEarlierListsFiguresAndFollowsTheNewestList) {
    insert(
        {{march(2), "C1", "DEPOSITO", 100}, {march(2), "C2", "DEPOSITO", 50}, {march(2), "D1", "TARIFA", 12.5, "D"}});
    openWindow(march(1), march(31));
    EXPECT_EQ(lineAwaiting(QStringLiteral("3 lançamentos")), QStringLiteral("3 lançamentos"));

    // The list changes twice before the window's next turn: the first list's figures are never
    // shown, nor those of the one in between.
    chooseSituation(QStringLiteral("Crédito"));
    EXPECT_NE(line(), QStringLiteral("3 lançamentos"));
    chooseSituation(QStringLiteral("Débito"));
    EXPECT_NE(line(), QStringLiteral("3 lançamentos"));
    EXPECT_NE(line(), QStringLiteral("2 lançamentos"));
    EXPECT_EQ(lineAwaiting(QStringLiteral("1 lançamento")), QStringLiteral("1 lançamento"));

    // A sort reopens the list on a fresh transaction: the figures follow what it now holds.
    insert({{march(3), "D2", "TARIFA", 7, "D"}});
    QHeaderView* titles = grid()->horizontalHeader();
    const int amount = browser::ColValor;
    QTest::mouseClick(
        titles->viewport(), Qt::LeftButton, {},
        QPoint(titles->sectionViewportPosition(amount) + titles->sectionSize(amount) / 2, titles->height() / 2));
    EXPECT_EQ(line(), QString());
    EXPECT_EQ(lineAwaiting(QStringLiteral("2 lançamentos")), QStringLiteral("2 lançamentos"));
}

}  // namespace
