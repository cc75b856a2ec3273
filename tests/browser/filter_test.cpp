// The statement list follows the filter controls: account tab, period, history, situation and
// the amount of a search, through the controls' own signals on an embedded database.
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/radio_group.h"
#include "browser/statement_columns.h"
#include "firebird/query.h"
#include "platform/application.h"
#include "window_controls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using testsupport::control;

namespace {

using browsertest::Entry;
using browsertest::kAccount;
using browsertest::kOtherAccount;

using testsupport::march;

// AG "00'1" and CONTA "5" joined by " - ". Put unescaped into an SQL literal, the apostrophe would
// end the text early.
const QString kApostropheAccount = QStringLiteral("00'1 - 5");

// Every case on a database with the indexes of scripts/schema.sql (lists by index skip, the list
// by its plan) and on one without the three that an older database lacks (DISTINCT, the engine's
// own plan): the same lists.
enum class Indexes { All, WithoutTheNewOnes };

// Each TEST_P below runs once per value of Indexes on the same entries, so a list that depends on
// which indexes exist fails in one of the two runs.
class FilterTest : public browsertest::StatementWindowTest, public testing::WithParamInterface<Indexes> {
protected:
    // The list of kAccount from 3 to 5 March, by date then history: 7 3 2 6 5 4 1.
    void SetUp() override {
        // The indexes go before openWindow, so the window never sees the database with them.
        if (GetParam() == Indexes::WithoutTheNewOnes) {
            db.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_HISTORICO"));
            db.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_DATA_HISTORICO"));
            db.exec(QStringLiteral("DROP INDEX IDX_EXTRATOS_AG_CONTA_DATA"));
        }
        // The mark of the located entries 3, 5 and 6. Entry 7 has a null mark instead: in SQL a
        // plain comparison <> 'SIM' is not true for null and would drop it from "Não localizados".
        const QVariant located = QStringLiteral("SIM");
        // Entries 1 to 7 make up the expected list. 8 to 10 belong to other accounts, and 11 and
        // 12 are kAccount's on the days just before and after the period, alike to entry 2 in
        // history, amount and situation, so a filter that lets the account or a date slip shows an
        // extra document.
        insert({{march(5), "1", "TARIFA", 3, "D"},
                {march(3), "2", "DEPOSITO", 150.5, "C"},
                {march(3), "3", "CHEQUE", 40, "D", "0101", "0001", "12345-6", located},
                {march(4), "4", "DEPOSITO", 75, "*"},
                {march(4), "5", "D'AVILA PAGTO", 150.5, "C", "0101", "0001", "12345-6", located},
                {march(4), "6", "BLOQ", 20, "*", "0101", "0001", "12345-6", located},
                {march(3), "7", "ABERTURA", 1, "X", "0101", "0001", "12345-6", QVariant()},
                {march(3), "8", "DEPOSITO", 150.5, "C", "0101", "0002", "777-0"},
                {march(3), "9", "D'AVILA PAGTO", 12, "D", "0101", "0002", "777-0"},
                {march(3), "10", "TED", 5, "C", "0101", "00'1", "5"},
                {march(2), "11", "DEPOSITO", 150.5, "C"},
                {march(6), "12", "DEPOSITO", 150.5, "C"}});
        openWindow(march(3), march(5));
        window->FillHistories();
        window->show();
        // The account has to be chosen, as its tab is not the first: the one with the apostrophe
        // sorts before it.
        selectTab(kAccount);
    }

    // The DOCUMENTO column as the grid shows it.
    QStringList gridDocuments() const {
        // Read through the view's model rather than the query, so the order and the text are those
        // the grid displays. A closed list gives no documents.
        const QAbstractItemModel* model = control<QTableView>(*window, "RxDBGrid1")->model();
        QStringList documents;
        for (int row = 0; row < model->rowCount(); ++row)
            documents << model->index(row, browser::ColDocumento).data().toString();
        return documents;
    }

    // Choosing the tab that is already current sends no signal and so reads nothing again. The
    // check at the end fails for a key without a tab, but it leaves only this helper; the calling
    // test goes on.
    void selectTab(const QString& key) {
        for (int i = 0; i < control<QTabBar>(*window, "TabConta")->count(); ++i)
            if (control<QTabBar>(*window, "TabConta")->tabText(i) == key)
                control<QTabBar>(*window, "TabConta")->setCurrentIndex(i);
        ASSERT_EQ(control<QTabBar>(*window, "TabConta")->tabText(control<QTabBar>(*window, "TabConta")->currentIndex()),
                  key);
    }
    // As the user's pick in the drop-down list.
    void chooseHistory(const QString& history) {
        const int index = control<QComboBox>(*window, "CAgrupamento")->findText(history);
        ASSERT_GE(index, 0) << history.toStdString();
        control<QComboBox>(*window, "CAgrupamento")->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand.
        emit control<QComboBox>(*window, "CAgrupamento")->activated(index);
    }
    // A real mouse click, so the list changes through the button's own signals. An unknown caption
    // fails the test here instead of leaving the old situation in force unnoticed.
    void clickSituation(const QString& item) {
        for (QRadioButton* button : control<browser::RadioGroup>(*window, "RSituacao")->findChildren<QRadioButton*>())
            if (button->text() == item) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                return;
            }
        FAIL() << "no situation " << item.toStdString();
    }
};

TEST_P(FilterTest, SituationsAndHistoriesNarrowTheListOrderedByDateThenHistory) {
    // Document numbers differ from the list order on purpose, so a wrong order shows. On 3 March
    // ABERTURA (7), CHEQUE (3) and DEPOSITO (2) follow by history, and "Bloqueado" with DEPOSITO
    // keeps only 4, since 6 is blocked but has the history BLOQ.
    const struct {
        const char* situation;
        const char* history;
        QStringList documents;
    } cases[] = {
        {"Todas", "Todos", {"7", "3", "2", "6", "5", "4", "1"}},
        {"Crédito", "Todos", {"2", "5"}},
        {"Débito", "Todos", {"3", "1"}},
        {"Bloqueado", "Todos", {"6", "4"}},
        // Located entries of any situation.
        {"Localizados", "Todos", {"3", "6", "5"}},
        {"Todas", "DEPOSITO", {"2", "4"}},
        {"Bloqueado", "DEPOSITO", {"4"}},
        {"Todas", "D'AVILA PAGTO", {"5"}},
        {"Localizados", "D'AVILA PAGTO", {"5"}},
        {"Débito", "D'AVILA PAGTO", {}},
        // Every mark but "SIM", no mark at all (7) included.
        {"Não localizados", "Todos", {"7", "2", "4", "1"}},
        {"Não localizados", "DEPOSITO", {"2", "4"}},
        {"Não localizados", "D'AVILA PAGTO", {}},
    };
    // The window keeps its filters from one case to the next, so both are set every time; the
    // history chosen first is briefly combined with the previous case's situation.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.situation) + " / " + c.history);
        chooseHistory(QString::fromUtf8(c.history));
        clickSituation(QString::fromUtf8(c.situation));
        EXPECT_EQ(gridDocuments(), c.documents);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_P(FilterTest, ThePeriodIncludesBothEndsAndIsEmptyWhenReversed) {
    const struct {
        QDate from, to;
        QStringList documents;
    } cases[] = {
        {march(4), march(4), {"6", "5", "4"}},
        {march(2), march(3), {"11", "7", "3", "2"}},
        {march(5), march(6), {"1", "12"}},
        {march(6), march(5), {}},
    };
    // Setting the dates one after the other can pass through a reversed period: going from 2..3 to
    // 5..6, the first change gives 5..3. That step must do no harm to the list that follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " .. " + c.to.toString(Qt::ISODate).toStdString());
        control<QDateEdit>(*window, "Data1")->setDate(c.from);
        control<QDateEdit>(*window, "Data2")->setDate(c.to);
        EXPECT_EQ(gridDocuments(), c.documents);
        // A reversed period is a query that ran and found nothing, so it stays open, unlike the
        // list closed by an amount that is no number.
        EXPECT_TRUE(control<fb::Query>(*window, "Qry_Extratos")->isOpen());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_P(FilterTest, EveryAccountHasItsTabEvenWithAnApostropheInItsKey) {
    // Twelve entries but three pairs of AG and CONTA, one tab for each.
    ASSERT_EQ(control<QTabBar>(*window, "TabConta")->count(), 3);
    const struct {
        QString account;
        QStringList documents;
    } cases[] = {
        {kApostropheAccount, {"10"}},
        {kOtherAccount, {"9", "8"}},
        {kAccount, {"7", "3", "2", "6", "5", "4", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        selectTab(c.account);
        EXPECT_EQ(gridDocuments(), c.documents);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// Entries 2 and 8 have the same date, history and situation in different accounts, so the same
// filters must find exactly one in each. If the tab change dropped the history and situation, 9
// would appear beside 8.
TEST_P(FilterTest, ChangingTheTabKeepsPeriodHistoryAndSituation) {
    control<QDateEdit>(*window, "Data1")->setDate(march(3));
    control<QDateEdit>(*window, "Data2")->setDate(march(3));
    chooseHistory(QStringLiteral("DEPOSITO"));
    clickSituation(QStringLiteral("Crédito"));
    ASSERT_EQ(gridDocuments(), QStringList{"2"});

    selectTab(kOtherAccount);
    EXPECT_EQ(gridDocuments(), QStringList{"8"});
    EXPECT_EQ(control<QDateEdit>(*window, "Data1")->date(), march(3));
    EXPECT_EQ(control<QDateEdit>(*window, "Data2")->date(), march(3));
    EXPECT_EQ(control<QComboBox>(*window, "CAgrupamento")->currentText(), QStringLiteral("DEPOSITO"));
    // Index 1 is "Crédito", clicked before the tab changed.
    EXPECT_EQ(control<browser::RadioGroup>(*window, "RSituacao")->itemIndex(), 1);

    selectTab(kAccount);
    EXPECT_EQ(gridDocuments(), QStringList{"2"});
}

// The amount is compared as a number and in full: "150.50" finds 150.5, a trailing point is
// accepted, and "150" does not find 150.5. An empty text removes the condition, so the last case
// also shows that no earlier amount lingers.
TEST_P(FilterTest, AnAmountWithADecimalPointListsThatAmount) {
    const struct {
        const char* amount;
        QStringList documents;
    } cases[] = {
        {"150.5", {"2", "5"}}, {"150.50", {"2", "5"}},
        {"75", {"4"}},         {"75.", {"4"}},
        {"150", {}},           {"", {"7", "3", "2", "6", "5", "4", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        window->ApplyFilter(QString::fromLatin1(c.amount));
        EXPECT_EQ(gridDocuments(), c.documents);
    }
}

TEST_P(FilterTest, AnAmountThatIsNoNumberEmptiesTheListUntilTheNextChange) {
    // Digits only, so its form is that of a number, but 400 of them are beyond the range of a
    // double, which ends at about 309.
    const QString tooLarge(400, u'9');
    // "1e2" and " 150.5" are here because common number parsers accept an exponent or a leading
    // blank, while this filter must not.
    for (const QString& amount :
         {QStringLiteral("1.234.50"), QStringLiteral("150,50"), QStringLiteral("1e2"), QStringLiteral("abc"),
          QStringLiteral(" 150.5"), QStringLiteral("150.5."), QStringLiteral("-"), tooLarge}) {
        SCOPED_TRACE(amount.toStdString());
        dialogs.messages.clear();
        // Seven rows at the start of a turn prove that the click ending the previous turn brought
        // the list back. From the second turn on "Todas" is already chosen, so clicking it must
        // read the list again even though the choice does not change.
        ASSERT_EQ(gridDocuments().size(), 7);
        platform::guarded(window.get(), [&] { window->ApplyFilter(amount); });
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // Only the text before the first blank line is compared; whatever follows it in the
        // message is left open.
        EXPECT_EQ(dialogs.messages[0].text.section(QStringLiteral("\n\n"), 0, 0),
                  QStringLiteral("Valor inválido \"%1\": informe o valor no formato 1.234,56.").arg(amount));
        // Closed, not merely without rows, so a refused amount can be told from one that matches
        // nothing.
        EXPECT_FALSE(control<fb::Query>(*window, "Qry_Extratos")->isOpen());
        EXPECT_TRUE(gridDocuments().isEmpty());
        // Any filter control brings the list back.
        clickSituation(QStringLiteral("Todas"));
    }
}

TEST_P(FilterTest, TheGridFollowsEveryFilterControl) {
    control<QDateEdit>(*window, "Data1")->setDate(march(4));
    EXPECT_EQ(gridDocuments(), (QStringList{"6", "5", "4", "1"}));
    control<QDateEdit>(*window, "Data2")->setDate(march(4));
    EXPECT_EQ(gridDocuments(), (QStringList{"6", "5", "4"}));
    chooseHistory(QStringLiteral("DEPOSITO"));
    EXPECT_EQ(gridDocuments(), QStringList{"4"});
    clickSituation(QStringLiteral("Crédito"));
    EXPECT_TRUE(gridDocuments().isEmpty());
    chooseHistory(QStringLiteral("Todos"));
    EXPECT_EQ(gridDocuments(), QStringList{"5"});
    selectTab(kOtherAccount);
    EXPECT_TRUE(gridDocuments().isEmpty());
    control<QDateEdit>(*window, "Data1")->setDate(march(3));
    EXPECT_EQ(gridDocuments(), QStringList{"8"});
    // The first row of each new list is the current one.
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(gridCurrentRow(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The histories are those of the whole table, not of the current tab: TED occurs only in the
// account with the apostrophe. DEPOSITO stands in five entries and is listed once.
TEST_P(FilterTest, HistoriesAndTabsComeFromTheTableWithTodosFirst) {
    QStringList histories;
    const QComboBox* list = control<QComboBox>(*window, "CAgrupamento");
    for (int i = 0; i < list->count(); ++i) histories << list->itemText(i);
    EXPECT_EQ(histories,
              (QStringList{"Todos", "ABERTURA", "BLOQ", "CHEQUE", "D'AVILA PAGTO", "DEPOSITO", "TARIFA", "TED"}));
    QStringList tabs;
    for (int i = 0; i < control<QTabBar>(*window, "TabConta")->count(); ++i)
        tabs << control<QTabBar>(*window, "TabConta")->tabText(i);
    // An apostrophe sorts before a digit, so "00'1" comes ahead of "0001".
    EXPECT_EQ(tabs, (QStringList{kApostropheAccount, kAccount, kOtherAccount}));
}

TEST_P(FilterTest, TheListReadsTheAccountsOwnIndexInItsPlanWhereItExists) {
    // sql() holds the statement as a list of lines and contains looks for an equal element, so the
    // PLAN clause must be a line of its own, spelled exactly like this.
    const bool planned = control<fb::Query>(*window, "Qry_Extratos")
                             ->sql()
                             .contains(QStringLiteral("PLAN (EXTRATOS ORDER \"IDX_EXTRATOS_AG_CONTA_DATA\")"));
    EXPECT_EQ(planned, GetParam() == Indexes::All);
    // The plan may change how the rows are reached, not which rows come or in what order.
    EXPECT_EQ(gridDocuments(), (QStringList{"7", "3", "2", "6", "5", "4", "1"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, FilterTest, testing::Values(Indexes::All, Indexes::WithoutTheNewOnes),
                         [](const auto& info) {
                             // Gives the runs readable names; without it they would be numbered 0
                             // and 1. Such names may hold only letters, digits and underscores.
                             return info.param == Indexes::All ? "WithAllIndexes" : "WithoutTheNewIndexes";
                         });

}  // namespace
