// Locating a document in the list and listing the entries of one amount, through the buttons of
// the main window.
#include "statement_window.h"

#include "browser/radio_group.h"
#include "browser/read_ahead.h"
#include "firebird/query.h"
#include "screen_click.h"
#include "window_controls.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testsupport::control;

namespace {

using testsupport::march;

const QString kNotFound = QStringLiteral("Documento não encontrado.");

// Eight entries are stored but six are listed: the one of account 0002 777-0 and the one of 1
// April fall outside the window's account and period. The rows the tests expect are therefore 0
// ABERTURA, 1 CHEQUE, 2 and 3 the two DEPOSITO, 4 TARIFA and 5 TED.
class LocateTest : public browsertest::StatementWindowTest {
protected:
    // Ordered in the list by date, then history.
    void SetUp() override {
        insert({{march(1), "ABC00000000000001", "ABERTURA", 150.5},
                {march(2), "00000000000012345", "CHEQUE", 40, "D"},
                {march(3), "12345678901234567", "DEPOSITO", 150.5},
                {march(4), "00000000000012345", "DEPOSITO", 75},
                {march(5), "00000000000000000", "TARIFA", 3, "D"},
                {march(6), "00000000000077777  ", "TED", 1234.5},
                {march(7), "00000000000099999", "TED", 150.5, "C", "0101", "0002", "777-0"},
                {QDate(2024, 4, 1), "00000000000055555", "TED", 150.5}});
        openWindow(march(1), march(31));
    }

    // Clicks "Localizar Documento na Lista" with the second DEPOSITO 12345 current.
    void locate(const QString& typed) {
        // Starting from row 3 gives the result a meaning: 12345 must be found at row 1, above the
        // current one, so the search has to begin at the top, and a failed search must visibly
        // move to row 0.
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(3);
        // The answer has to be in place before the click, because the handler asks for the
        // document while the click is still running.
        dialogs.answerInput(typed);
        control<QToolButton>(*window, "SpeedButton2")->click();
    }

    void searchByValue(const QString& typed) {
        dialogs.answerInput(typed);
        control<QPushButton>(*window, "Button2")->click();
    }
};

// The typed text is filled with zeros on the left up to seventeen characters, or cut to seventeen,
// and then compared whole: "12345" becomes "00000000000012345", which rows 1 and 3 both hold,
// while "1234" becomes a key no entry has, although it is part of several.
TEST_F(LocateTest, DocumentKeyIsTheTypedTextWithLeadingZeros) {
    const struct {
        const char* name;
        QString typed;
        int row;  // -1: not found
    } cases[] = {
        {"five digits get twelve zeros; the first in list order of two", "12345", 1},
        {"seventeen characters used as they are", "12345678901234567", 2},
        {"eighteen cut to seventeen", "123456789012345678", 2},
        {"empty gives seventeen zeros", "", 4},
        {"letter case as stored", "ABC00000000000001", 0},
        {"letter case matters", "abc00000000000001", -1},
        {"trailing blanks of the stored document ignored", "77777", 5},
        {"the whole value must match", "1234", -1},
        {"another account is not searched", "99999", -1},
        {"another period is not searched", "55555", -1},
    };
    for (const auto& c : cases) {
        // All cases run on the same window, so the messages are cleared each time; otherwise a
        // "not found" of one case would be counted in the next.
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        locate(c.typed);
        // A failed search leaves the first row current, not the row it started from, so -1 is
        // expected as row 0.
        const int expected = c.row < 0 ? 0 : c.row;
        EXPECT_EQ(currentRow(), expected);
        // The list's current row and the grid's are checked apart, so that one moving without the
        // other is noticed.
        EXPECT_EQ(gridCurrentRow(), expected);
        if (c.row < 0) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Information);
            EXPECT_EQ(dialogs.messages[0].text, kNotFound);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
    EXPECT_EQ(dialogs.inputCaptions.front(), QStringLiteral("Localizar Documento"));
    EXPECT_EQ(dialogs.inputPrompts.front(), QStringLiteral("Especifique um documento"));
}

TEST_F(LocateTest, DocumentHiddenBySituationIsNotFound) {
    // Credits leave four rows, 0 to 3, so the moveTo(3) in locate() still lands on an entry, the
    // TED. The TARIFA stays in the database and in the period, but the search looks through the
    // list as filtered.
    control<browser::RadioGroup>(*window, "RSituacao")->setItemIndex(1);  // Crédito
    window->ApplyFilter({});
    locate(QStringLiteral("00000000000000000"));  // the TARIFA debit
    EXPECT_EQ(currentRow(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kNotFound);
}

// Cancelling differs from finding nothing: the current row stays at 3 instead of going to 0, no
// message appears, and the six entries remain because no amount filter is applied.
TEST_F(LocateTest, CancelledSearchMovesNothing) {
    control<fb::Query>(*window, "Qry_Extratos")->moveTo(3);
    dialogs.cancelInput();
    control<QToolButton>(*window, "SpeedButton2")->click();
    dialogs.cancelInput();
    control<QPushButton>(*window, "Button2")->click();
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(gridCurrentRow(), 3);
    EXPECT_EQ(listDocuments().size(), 6);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Either separator may mark the decimals. With both present the last one does, so "1.234,50" and
// "1,234.50" are both 1234.5. A point alone depends on the digits after it: "40.00" is forty, but
// "1.234" is one thousand two hundred and thirty-four, as the grid groups thousands.
TEST_F(LocateTest, SearchByValueTakesTheAmountAsTheGridShowsIt) {
    const struct {
        const char* name;
        QString typed;
        std::vector<double> amounts;
        QString indicator;
    } cases[] = {
        {"decimal comma", "150,50", {150.5, 150.5}, "Valor: 150,50"},
        {"one decimal, blanks around", " 150,5 ", {150.5, 150.5}, "Valor: 150,50"},
        {"decimal point", "40.00", {40}, "Valor: 40,00"},
        {"as the grid shows it", "1.234,50", {1234.5}, "Valor: 1.234,50"},
        {"grouped without decimals", "1.234", {}, "Valor: 1.234,00"},
        {"no separators", "1234,5", {1234.5}, "Valor: 1.234,50"},
        {"point as decimal, comma grouping", "1,234.50", {1234.5}, "Valor: 1.234,50"},
        {"empty lists every amount", "", {150.5, 40, 150.5, 75, 3, 1234.5}, ""},
    };
    // The searches follow one another without a reset, so each amount must replace the one before:
    // "40.00" would list nothing if the 150,50 still applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        searchByValue(c.typed);
        EXPECT_EQ(listAmounts(), c.amounts);
        EXPECT_EQ(control<QLabel>(*window, "LValor")->text(), c.indicator);
        // An empty list has no current row, which reads as -1 and not 0.
        EXPECT_EQ(currentRow(), c.amounts.empty() ? -1 : 0);
        // The message can be a fixed text because "1.234" is the one case here that lists nothing.
        const QStringList expected = c.amounts.empty()
                                         ? QStringList{QStringLiteral("Nenhum lançamento de 1.234,00 neste período.")}
                                         : QStringList();
        EXPECT_EQ(dialogs.messageTexts(), expected);
    }
    EXPECT_EQ(dialogs.inputCaptions.front(), QStringLiteral("Localizar"));
    EXPECT_EQ(dialogs.inputPrompts.front(), QStringLiteral("Especifique o Valor: (Formato: 1.234,56)"));
    EXPECT_EQ(control<QPushButton>(*window, "Button2")->text(), QStringLiteral("Localizar por Valor"));
}

TEST_F(LocateTest, WhatIsNotAnAmountReachesTheExceptionPath) {
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1.234.50"), QStringLiteral("12,3,4")}) {
        SCOPED_TRACE(typed.toStdString());
        dialogs.messages.clear();
        searchByValue(typed);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The message names the text as the filter received it: every comma a point.
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString(typed).replace(u',', u'.')))
            << dialogs.messages[0].text.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("1.234,56")))
            << dialogs.messages[0].text.toStdString();
        // A rejected amount leaves the list closed and the indicator blank, so from the second
        // text on the search starts with no list open.
        EXPECT_FALSE(control<fb::Query>(*window, "Qry_Extratos")->isOpen());
        EXPECT_EQ(control<QLabel>(*window, "LValor")->text(), QString());
    }
}

TEST_F(LocateTest, AnEmptySearchByValueNamesTheSituationChoiceWhenOneIsOn) {
    // The 1.234,50 exists in the period as a credit, so the message must mention the situation;
    // without that the user would be told that the entry is not there at all.
    control<browser::RadioGroup>(*window, "RSituacao")->setItemIndex(2);  // Débito
    window->ApplyFilter({});
    searchByValue(QStringLiteral("1.234,50"));  // a credit
    EXPECT_TRUE(listAmounts().empty());
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Nenhum lançamento de 1.234,50 neste período com a situação escolhida."});
}

TEST_F(LocateTest, NextFilterChangeDropsTheAmountAndItsIndicator) {
    searchByValue(QStringLiteral("150,50"));
    ASSERT_EQ(listAmounts().size(), 2u);
    ASSERT_EQ(control<QLabel>(*window, "LValor")->text(), QStringLiteral("Valor: 150,50"));
    // Starting on 2 March drops the ABERTURA of the 1st. Had the amount filter survived the
    // change, the list would be the single 150.5 of the DEPOSITO instead of five amounts.
    control<QDateEdit>(*window, "Data1")->setDate(march(2));
    EXPECT_EQ(listAmounts(), (std::vector<double>{40, 150.5, 75, 3, 1234.5}));
    EXPECT_EQ(control<QLabel>(*window, "LValor")->text(), QString());
}

class LocateLongListTest : public browsertest::StatementWindowTest {};

TEST_F(LocateLongListTest, DocumentBeyondTheFirstChunkIsFound) {
    insertNumberedEntries(2500);
    openWindow(march(1), march(31));
    // If row 2400 were already in memory, the search would have nothing to read and the cursor
    // checks below would prove nothing.
    ASSERT_LT(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), 2400);
    // The user waits under the wait cursor while the search reads, and gets the arrow back.
    std::vector<Qt::CursorShape> shapesWhileReading;
    QObject::connect(control<fb::Query>(*window, "Qry_Extratos"), &fb::Query::rowsFetched, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // A missing override cursor is recorded as the arrow, so a read without the wait cursor
        // makes the comparison below fail.
        shapesWhileReading.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    dialogs.answerInput(QStringLiteral("2400"));
    control<QToolButton>(*window, "SpeedButton2")->click();
    ASSERT_FALSE(shapesWhileReading.empty());
    EXPECT_EQ(shapesWhileReading, std::vector<Qt::CursorShape>(shapesWhileReading.size(), Qt::WaitCursor));
    // Null means that the override was taken off again, not merely replaced by an arrow.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(currentRow(), 2400);
    EXPECT_EQ(gridCurrentRow(), 2400);
    EXPECT_TRUE(dialogs.messages.empty());
    // A document that is not there reads the rest once, and leaves the first row current.
    dialogs.answerInput(QStringLiteral("2500"));
    control<QToolButton>(*window, "SpeedButton2")->click();
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), 2500);
    EXPECT_EQ(currentRow(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kNotFound);
}

// A search through many rows still to be read shows how far it got against the list's count and
// stops at "Parar", saying nothing and leaving the first row current.
TEST_F(LocateLongListTest, ALongSearchShowsItsProgressAndStopsAtParar) {
    constexpr int kEntries = 15'000;  // 100 a day from 1 March
    insertNumberedEntries(kEntries);
    // 15000 entries at 100 a day fill 150 days, up to 28 July, so a period ending in December
    // holds them all.
    openWindow(march(1), QDate(2024, 12, 31));
    // With no reading ahead, the rows are still unread when the search starts, and the search has
    // to fetch them itself.
    control<browser::ListReadAhead>(*window, "listReadAhead")->setCap(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The list's count has come to the line under the grid: the bar counts to it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !control<QLabel>(*window, "LContagem")->text().isEmpty(); }));
    auto* bar = control<QProgressBar>(*window, "P1");
    auto* stop = control<QPushButton>(*window, "BtParar");
    int countedTo = 0;
    bool pressed = false;
    const QMetaObject::Connection pressParar =
        QObject::connect(bar, &QProgressBar::valueChanged, window.get(), [&](int rows) {
            // The bar going back to 0 is not progress, and one press is enough, so later steps are
            // ignored.
            if (rows == 0 || pressed) return;
            pressed = true;
            // The maximum is noted here, while the search runs, to be compared with the list's
            // count afterwards.
            countedTo = bar->maximum();
            EXPECT_TRUE(stop->isVisible());
            EXPECT_FALSE(control<QPushButton>(*window, "BtImportar")->isVisible());
            // This runs inside the search, before the click on SpeedButton2 has returned, so the
            // press takes effect only if the search lets events through between reads.
            testsupport::postScreenClick(*stop);
        });
    // Documents are numbered from 0, so 14999 is in the last row and finding it takes reading the
    // whole list.
    const QString last = QString::number(kEntries - 1);
    dialogs.answerInput(last);
    control<QToolButton>(*window, "SpeedButton2")->click();
    ASSERT_TRUE(pressed) << "no progress shown";
    EXPECT_EQ(countedTo, kEntries);
    // Fewer rows than entries shows that the search ended early and did not just hide its result.
    EXPECT_LT(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), kEntries);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(control<QPushButton>(*window, "BtImportar")->isVisible());
    EXPECT_EQ(bar->value(), 0);

    // Not stopped, the same search goes on to the end.
    QObject::disconnect(pressParar);
    dialogs.answerInput(last);
    control<QToolButton>(*window, "SpeedButton2")->click();
    EXPECT_EQ(currentRow(), kEntries - 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(stop->isVisible());
}

}  // namespace
