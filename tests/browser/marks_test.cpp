// Marking many selected entries at once through the main window: the dialog, the note only where
// there is none, other users' changes left alone, and the selection kept.
#include "statement_window.h"

#include "browser/statement_model.h"
#include "window_controls.h"

#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testsupport::control;
using testsupport::march;

namespace {

using browsertest::StoredMark;

// Default-constructed, so it is a null QVariant: what storedMarks() must give for an OBS column
// that holds no note.
const QVariant kNull;

// Each test selects rows with real mouse events, triggers the window's action or shortcut and then
// checks two sides: the committed rows through storedMarks(), and the grid and query through the
// row helpers. The database belongs to the fixture object, so changes made by one test never reach
// the next.
class MarksTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        // Dates ascend, so list row n holds document n + 1. The rows differ on purpose: CHEQUE is
        // unmarked but has a note, DEPOSITO is marked but has none, and the other three are
        // unmarked without a note.
        insert({{march(1), "1", "ABERTURA", 100},
                {march(2), "2", "CHEQUE", 40, "D", "0101", testsupport::kAccountAg, testsupport::kAccountConta,
                 QStringLiteral("NÃO"), QStringLiteral("nota antiga")},
                {march(3), "3", "DEPOSITO", 150.5, "C", "0101", testsupport::kAccountAg, testsupport::kAccountConta,
                 QStringLiteral("SIM")},
                {march(4), "4", "TARIFA", 3, "D"},
                {march(5), "5", "TED", 1234.5}});
        // Comes after the insert because opening the window also runs the filter; rows added later
        // would not be in the list that the tests click on.
        openWindow(march(1), march(31));
        window->show();
        // Clicks are aimed at cell rectangles, which need a window that is on screen and laid out.
        // A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTableView* grid() const { return control<QTableView>(*window, "RxDBGrid1"); }

    // A click on the row's first cell, with Ctrl or Shift held as a clerk would.
    void click(int row, Qt::KeyboardModifiers keys = {}) {
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid itself.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, keys, cell.center());
    }

    // The selection model promises no order for its rows, so they are sorted to compare equal
    // however the clicks were made. It reports only rows selected across all columns.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : grid()->selectionModel()->selectedRows()) rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Answers "Marcar lançamentos" with `note` (OK) and records what it said; `meanwhile` runs
    // while it is open, as another clerk's work would.
    void answerMark(const QString& note, QString* shownCount = nullptr, std::function<void()> meanwhile = {}) {
        // Call this before triggering the action: it only registers the answer, which runs once
        // the dialog is open. Hence the capture by value, and hence `shownCount` must point to a
        // string that lives until then.
        dialogs.answerModal([=](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Marcar lançamentos"));
            if (shownCount) *shownCount = control<QLabel>(dialog, "LQuantidade")->text();
            control<QLineEdit>(dialog, "EObs")->setText(note);
            // Runs before OK is pressed, so the change falls between the listing of the entries
            // and the writing of the marks.
            if (meanwhile) meanwhile();
            control<QPushButton>(dialog, "BtOk")->click();
            return dialog.result();
        });
    }
};

// Covers the three cases in one selection: row 0 gets mark and note, row 1 gets the mark but keeps
// its old note, and row 2 is already marked and gets only the note. All three count as marked, and
// the typed note is stored without its outer spaces.
TEST_F(MarksTest, MarkingWritesTheNoteOnlyWhereThereIsNoneAndKeepsTheSelection) {
    click(0);
    click(1, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    QString count;
    answerMark(QStringLiteral("  conferido  "), &count);
    control<QAction>(*window, "MarcarLocalizado1")->trigger();

    EXPECT_EQ(count, QStringLiteral("3 lançamentos selecionados"));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"3 lançamentos marcados."});
    EXPECT_EQ(storedMarks(),
              (std::vector<StoredMark>{
                  {"SIM", "conferido"}, {"SIM", "nota antiga"}, {"SIM", "conferido"}, {"NÃO", kNull}, {"NÃO", kNull}}));
    // The list is rebuilt and shows it, with the same entries selected and current.
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1, 2}));
    // The last row clicked is the current one. Query and grid each report a current row, so both
    // are checked after the rebuild.
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(gridCurrentRow(), 2);
    EXPECT_EQ(grid()->model()->index(0, browser::ColObs).data().toString(), QStringLiteral("conferido"));
}

// Rows 1 to 4 are selected, four entries. While the dialog is open one is changed and one deleted,
// so the message has to account for 2 + 1 + 1.
TEST_F(MarksTest, EntriesChangedOrDeletedMeanwhileAreLeftAloneAndNamed) {
    click(1);
    click(4, Qt::ShiftModifier);  // CHEQUE to TED
    answerMark(QString(), nullptr, [this] {
        db.exec(QStringLiteral("UPDATE EXTRATOS SET OBS = 'do colega' WHERE HISTORICO = 'TARIFA'"));
        db.exec(QStringLiteral("DELETE FROM EXTRATOS WHERE HISTORICO = 'TED'"));
    });
    control<QAction>(*window, "MarcarLocalizado1")->trigger();

    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"2 lançamentos marcados; 1 alterado por outro usuário depois de listado, não foi marcado; "
                          "1 excluído depois de listado."});
    EXPECT_EQ(storedMarks(), (std::vector<StoredMark>{{"NÃO", kNull},
                                                      {"SIM", "nota antiga"},
                                                      {"SIM", kNull},  // no note typed: none written
                                                      {"NÃO", "do colega"}}));
    // With TED gone the list has rows 0 to 3. TARIFA, at row 3, stays selected although it was not
    // marked.
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    // The skipped entries must not leave the writing transaction open.
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Geral")->transaction().active());
}

// CHEQUE is already unmarked yet still counts, which makes the message say 2. No dialog answer is
// registered before the shortcut.
TEST_F(MarksTest, CtrlShiftLUnmarksWithoutADialogAndKeepsTheNotes) {
    click(1);
    click(2, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"2 lançamentos desmarcados."});
    EXPECT_EQ(storedMarks()[1], (StoredMark{"NÃO", "nota antiga"}));
    EXPECT_EQ(storedMarks()[2], (StoredMark{"NÃO", kNull}));

    // Ctrl+L opens the dialog for the same selection.
    answerMark(QStringLiteral("ok"));
    // No click comes between the two shortcuts, so this also shows that unmarking kept the
    // selection. DEPOSITO has no note and therefore takes "ok".
    QTest::keyClick(grid(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(storedMarks()[2], (StoredMark{"SIM", "ok"}));
}

TEST_F(MarksTest, NothingSelectedOrCancelledWritesNothing) {
    const std::vector<StoredMark> before = storedMarks();
    // Clears the selection only, so the actions have to go by the selected rows and not by a
    // current row.
    grid()->selectionModel()->clearSelection();
    control<QAction>(*window, "MarcarLocalizado1")->trigger();  // no dialog is answered: none may open
    control<QAction>(*window, "Desmarcar1")->trigger();
    click(3);
    dialogs.answerModal([](QDialog& dialog) {
        control<QLineEdit>(dialog, "EObs")->setText(QStringLiteral("não vai"));
        control<QPushButton>(dialog, "BtCancelar")->click();
        return dialog.result();
    });
    control<QAction>(*window, "MarcarLocalizado1")->trigger();
    // Covers all three attempts: neither an empty selection nor a cancelled dialog may show a
    // message.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(storedMarks(), before);
}

TEST_F(MarksTest, CtrlASelectsTheWholeListNotOnlyWhatWasRead) {
    // The window from SetUp is dropped before its table grows, and a new one then lists the 5
    // fixture rows plus 2500 numbered ones. At 100 a day those end on 25 March, inside the period.
    window.reset();
    insertNumberedEntries(2500);
    openWindow(march(1), march(31));
    // A precondition: if every row had been read already, selecting all would prove nothing about
    // the unread ones.
    ASSERT_LT(control<fb::Query>(*window, "Qry_Extratos")->rowCount(), 2505);
    grid()->setFocus();
    grid()->selectAll();
    EXPECT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->selectedCount(), 2505);
}

}  // namespace
