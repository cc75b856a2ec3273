// The details dialog: its keys and the note's limit, and Detalhes1Click writing the mark and note
// of the current entry within its account, then rebuilding the list.
#include "browser/details_dialog.h"
#include "browser/entry_details.h"
#include "browser/radio_group.h"
#include "browser/statement_model.h"
#include "statement_window.h"

#include "firebird/query.h"
#include "window_controls.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <functional>

using testsupport::control;

namespace {

using browser::TFormDetalhes;
using browsertest::StoredMark;

using testsupport::march;

// Shown as the running dialog is: modal and active, so that keys do not reach the window behind.
void showAsModal(QDialog& dialog) {
    // Qt ignores a change of modality on a visible window, so it is set before show().
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Line breaks as the Enter key.
void type(QWidget* target, const QString& text) {
    for (QChar c : text) {
        // A line break goes in as a real key press, so it passes through the same key handling as
        // a clerk's Enter.
        if (c == u'\n') QTest::keyClick(target, Qt::Key_Return);
        else QTest::keyClicks(target, QString(c));
    }
}

TEST(DetailsDialog, EnterAndEscapeDoNotCloseIt) {
    TFormDetalhes dialog;
    dialog.show();
    // Only the round on MObs may add text: its one Return and one Enter give the two line breaks
    // expected below. A key passed on from another control would make the note longer.
    for (QWidget* focus : {static_cast<QWidget*>(control<QComboBox>(dialog, "CLocalizar")),
                           static_cast<QWidget*>(control<QPlainTextEdit>(dialog, "MObs")),
                           static_cast<QWidget*>(control<QPushButton>(dialog, "BtOk")),
                           static_cast<QWidget*>(control<QPushButton>(dialog, "BtCancelar"))}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Escape);
        QTest::keyClick(focus, Qt::Key_Return);
        // Qt has separate codes for the main Return key and the keypad's Enter, so both are tried.
        QTest::keyClick(focus, Qt::Key_Enter);
        EXPECT_TRUE(dialog.isVisible());
    }
    // The keys reached the note instead: a clerk can write a note of several lines.
    EXPECT_EQ(control<QPlainTextEdit>(dialog, "MObs")->toPlainText(), QStringLiteral("\n\n"));
    // QDialog clicks its default button on Enter, so neither button may be the default.
    EXPECT_FALSE(control<QPushButton>(dialog, "BtOk")->isDefault());
    EXPECT_FALSE(control<QPushButton>(dialog, "BtCancelar")->isDefault());
}

TEST(DetailsDialog, ButtonsAndTitleBarCloseWithTheirResult) {
    const struct {
        const char* name;
        // Each case closes its own fresh dialog, so a result cannot carry over from the case
        // before.
        std::function<void(TFormDetalhes&)> close;
        int result;
    } cases[] = {
        {"OK", [](TFormDetalhes& d) { control<QPushButton>(d, "BtOk")->click(); }, QDialog::Accepted},
        {"Cancelar", [](TFormDetalhes& d) { control<QPushButton>(d, "BtCancelar")->click(); }, QDialog::Rejected},
        {"title bar", [](TFormDetalhes& d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormDetalhes dialog;
        dialog.show();
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST(DetailsDialog, TabGoesFromMarkToNoteToButtons) {
    TFormDetalhes dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    control<QComboBox>(dialog, "CLocalizar")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Four Tabs pass the three other controls and come back to the first, which shows that the
    // cycle holds nothing else.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"CLocalizar", "MObs", "BtOk", "BtCancelar", "CLocalizar"}));
    // An empty note shows that Tab moved on from MObs instead of being written into it.
    EXPECT_EQ(control<QPlainTextEdit>(dialog, "MObs")->toPlainText(), QString());
}

// Each line break counts twice: it is stored as CR LF, and the column holds 300 characters.
TEST(DetailsDialog, NoteAcceptsAtMost300StoredCharacters) {
    const QString clip = QStringLiteral("abcdefghij");
    // The expected texts follow from counting a line break as two. 150 + 2 + 148 is a full 300, so
    // one more letter is refused; 296 + "a" + break + "b" is 300 too, so the second break and the
    // "c" are dropped.
    const struct {
        const char* name;
        QString before;
        std::function<void(TFormDetalhes&)> add;
        QString after;
    } cases[] = {
        {"typing up to the limit", QString(299, u'x'),
         [](TFormDetalhes& d) { type(control<QPlainTextEdit>(d, "MObs"), "yz"); }, QString(299, u'x') + "y"},
        {"Enter needs two places", QString(299, u'x'),
         [](TFormDetalhes& d) { type(control<QPlainTextEdit>(d, "MObs"), "\n"); }, QString(299, u'x')},
        {"Enter in the last two", QString(298, u'x'),
         [](TFormDetalhes& d) { type(control<QPlainTextEdit>(d, "MObs"), "\nz"); }, QString(298, u'x') + "\n"},
        {"typing over a full note", QString(150, u'x') + "\n" + QString(148, u'x'),
         [](TFormDetalhes& d) { type(control<QPlainTextEdit>(d, "MObs"), "y"); },
         QString(150, u'x') + "\n" + QString(148, u'x')},
        {"pasting keeps what fits", QString(295, u'x'),
         [&](TFormDetalhes& d) {
             QApplication::clipboard()->setText(clip);
             control<QPlainTextEdit>(d, "MObs")->paste();
         },
         QString(295, u'x') + "abcde"},
        {"pasting lines", QString(296, u'x'),
         [](TFormDetalhes& d) { control<QPlainTextEdit>(d, "MObs")->insertPlainText(QStringLiteral("a\nb\nc")); },
         QString(296, u'x') + "a\nb"},
        {"pasting over a selection", QString(300, u'x'),
         [&](TFormDetalhes& d) {
             // Selecting the first four of 300 characters frees four places, so the ten pasted
             // ones are cut to "abcd". The selection must count as free space, otherwise nothing
             // would fit.
             QTextCursor cursor = control<QPlainTextEdit>(d, "MObs")->textCursor();
             cursor.setPosition(0);
             cursor.setPosition(4, QTextCursor::KeepAnchor);
             control<QPlainTextEdit>(d, "MObs")->setTextCursor(cursor);
             QApplication::clipboard()->setText(clip);
             control<QPlainTextEdit>(d, "MObs")->paste();
         },
         "abcd" + QString(296, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormDetalhes dialog;
        dialog.setNote(c.before);
        // The additions belong after the existing text, so the cursor goes to the end; the
        // selection case then sets its own.
        control<QPlainTextEdit>(dialog, "MObs")->moveCursor(QTextCursor::End);
        c.add(dialog);
        EXPECT_EQ(control<QPlainTextEdit>(dialog, "MObs")->toPlainText().toStdString(), c.after.toStdString());
        // The plain text counts a break once: 298 letters and a break are 299 characters there but
        // 300 as stored. The limit is therefore checked on noteLength().
        EXPECT_LE(dialog.noteLength(), TFormDetalhes::kNoteMaxLength);
    }
}

TEST(DetailsDialog, StoredNoteOverTheLimitIsShownWhole) {
    // Stored, this note takes 200 + 2 + 110 = 312 characters. The limit holds back what is typed
    // or pasted, but setNote must not cut what the database already has.
    const QString note = QString(200, u'x') + "\n" + QString(110, u'y');
    TFormDetalhes dialog;
    dialog.setNote(note);
    EXPECT_EQ(control<QPlainTextEdit>(dialog, "MObs")->toPlainText(), note);
}

// Sets up four entries of one account whose rows 0 to 3 follow their dates, so a row number in the
// list also finds the entry in storedMarks(). Tests add entries of later dates or equal twins
// without disturbing the rows before them.
class DetailsTest : public browsertest::StatementWindowTest {
protected:
    // Ordered in the list by date, then history.
    void SetUp() override {
        // Only CHEQUE, row 1, is given a note, with a CR LF inside; the others are inserted
        // without one and serve as the null case.
        insert({{march(4), "00000000000012345", "DEPOSITO", 150.5},
                {march(5), "00000000000000002", "CHEQUE", 40, "D", "0102", "0001", "12345-6", "NÃO", "antiga\r\nnota"},
                {march(6), "00000000000000003", "TARIFA", 10, "D", "0103"},
                {march(7), "00000000000000004", "TED", 99, "C"}});
    }

    // Answers the next dialog: checks what it shows, sets the mark and the note, ends with `result`.
    void answerDetails(const QString& located, const QString& note, int result = QDialog::Accepted,
                       QString* shownMark = nullptr, QString* shownNote = nullptr) {
        // The answer runs later, when the action opens the dialog, so the arguments are captured
        // by value. The variables behind shownMark and shownNote must still exist at that moment.
        dialogs.answerModal([=](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            // What the dialog shows is read before the next lines overwrite it.
            if (shownMark) *shownMark = control<QComboBox>(details, "CLocalizar")->currentText();
            if (shownNote) *shownNote = control<QPlainTextEdit>(details, "MObs")->toPlainText();
            control<QComboBox>(details, "CLocalizar")->setEditText(located);
            control<QPlainTextEdit>(details, "MObs")->setPlainText(note);
            return result;
        });
    }

    // The list was rebuilt when it shows an entry committed after it was opened.
    void insertLateEntry() { insert({{march(20), "00000000000000099", "ZZ TARDIO"}}); }

    // The rows stored before the late entry are unchanged.
    void expectUnchanged(const std::vector<StoredMark>& before) {
        // Call this only after insertLateEntry(): the size check expects exactly one row more.
        // That row is dated 20 March, after the fixture's four, so dropping the last one leaves
        // the earlier rows for comparison.
        const std::vector<StoredMark> after = storedMarks();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(std::vector<StoredMark>(after.begin(), after.end() - 1), before);
    }
};

TEST_F(DetailsTest, DialogShowsTheCurrentRow) {
    openWindow(march(1), march(31));
    const struct {
        const char* name;
        int row;
        QString mark;
        QString note;
    } cases[] = {
        {"note of two lines", 1, "NÃO", "antiga\nnota"},
        {"null note", 0, "NÃO", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(c.row);
        QString mark, note;
        // Rejecting keeps the entry as it was; the empty mark and note set by the helper are
        // thrown away. The stored CR LF comes out as a single line break.
        answerDetails({}, {}, QDialog::Rejected, &mark, &note);
        control<QAction>(*window, "Detalhes1")->trigger();
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(note, c.note);
    }
}

TEST_F(DetailsTest, CancelOrTitleBarWritesNothingAndKeepsTheList) {
    openWindow(march(1), march(31));
    // The snapshot must come before the late entry, because expectUnchanged() counts on one row
    // having been added since.
    const std::vector<StoredMark> before = storedMarks();
    insertLateEntry();
    const struct {
        const char* name;
        std::function<void(TFormDetalhes&)> close;
    } cases[] = {
        {"Cancelar", [](TFormDetalhes& d) { control<QPushButton>(d, "BtCancelar")->click(); }},
        {"title bar", [](TFormDetalhes& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(2);
        dialogs.answerModal([&](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            // QDialog turns close() into a rejection only while it is visible, so the title bar
            // case needs the dialog shown.
            details.show();
            control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("SIM"));
            control<QPlainTextEdit>(details, "MObs")->setPlainText(QStringLiteral("nota"));
            c.close(details);
            return details.result();
        });
        control<QAction>(*window, "Detalhes1")->trigger();
        EXPECT_EQ(currentRow(), 2);
        EXPECT_EQ(gridCurrentRow(), 2);
        // Four documents, not five: the late entry is in the database but not in the list, so the
        // list was not rebuilt.
        EXPECT_EQ(listDocuments().size(), 4);
    }
    expectUnchanged(before);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailsTest, OkWritesBothValuesTrimmedAndRebuildsTheList) {
    // This entry becomes row 4. Its note has blanks and empty lines at both ends, and an empty
    // line and an indent in the middle.
    insert({{march(9), "00000000000000005", "ZZ ULTIMO", 5, "C", "0109", "0001", "12345-6", "NÃO",
             " \r\n\tprimeira linha\r\n\r\n  segunda \r\n \r\n"}});
    openWindow(march(1), march(31));
    insertLateEntry();
    control<fb::Query>(*window, "Qry_Extratos")->moveTo(4);
    QString shownNote;
    // The dialog is accepted without touching the note, so whatever changes in the database comes
    // from the saving itself.
    dialogs.answerModal([&](QDialog& dialog) {
        shownNote = control<QPlainTextEdit>(dialog, "MObs")->toPlainText();
        return int(QDialog::Accepted);
    });
    control<QAction>(*window, "Detalhes1")->trigger();

    // The dialog shows the note untrimmed; only the line breaks differ from the stored form.
    EXPECT_EQ(shownNote, QStringLiteral(" \n\tprimeira linha\n\n  segunda \n \n"));
    const std::vector<StoredMark> marks = storedMarks();
    // Trimming takes the blanks and empty lines from both ends only. The empty line and the
    // two-space indent inside stay, and the breaks are stored as CR LF again.
    EXPECT_EQ(marks[4], (StoredMark{QStringLiteral("NÃO"), QStringLiteral("primeira linha\r\n\r\n  segunda")}));
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(gridCurrentRow(), 4);
    // The late entry can appear only through a new run of the query, so its presence proves the
    // rebuild.
    EXPECT_TRUE(listDocuments().contains(QStringLiteral("00000000000000099")));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailsTest, OkDropsTheAmountOfTheSearchByValue) {
    openWindow(march(1), march(31));
    dialogs.answerInput(QStringLiteral("150,50"));
    control<QPushButton>(*window, "Button2")->click();
    // The search has to narrow the list to one entry first, otherwise the four entries after OK
    // would prove nothing.
    ASSERT_EQ(listDocuments(), QStringList{"00000000000012345"});
    answerDetails(QStringLiteral("SIM"), QStringLiteral("conferido"));
    control<QAction>(*window, "Detalhes1")->trigger();
    EXPECT_EQ(listDocuments().size(), 4);
    EXPECT_EQ(storedMarks()[0], (StoredMark{QStringLiteral("SIM"), QStringLiteral("conferido")}));
}

TEST_F(DetailsTest, TypedMarkIsStoredAsTypedAndOnlySimCountsAsLocated) {
    openWindow(march(1), march(31));
    const struct {
        const char* name;
        QString typed;
        bool located;
    } cases[] = {
        {"lower case", "sim", false},
        {"other word", "OK", false},
        {"empty", "", false},
        {"listed SIM", "SIM", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round ended with item 4 chosen, which may have hidden TED, so the full list
        // is restored before moving to row 3.
        control<browser::RadioGroup>(*window, "RSituacao")->setItemIndex(0);
        window->ApplyFilter({});
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(3);
        answerDetails(c.typed, {});
        control<QAction>(*window, "Detalhes1")->trigger();
        EXPECT_EQ(storedMarks()[3].localizado, c.typed);
        // Item 4 lists the located entries. "sim" is stored as typed but does not bring TED into
        // that list; only the exact "SIM" does.
        control<browser::RadioGroup>(*window, "RSituacao")->setItemIndex(4);
        window->ApplyFilter({});
        EXPECT_EQ(listDocuments().contains(QStringLiteral("00000000000000004")), c.located);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailsTest, EmptyListOpensEmptyAndChangesNoRow) {
    const std::vector<StoredMark> before = storedMarks();
    openWindow(QDate(2030, 1, 1), QDate(2030, 1, 31));
    // Without a current row there is no entry to write to, although the dialog still opens and is
    // accepted with a mark and a note.
    ASSERT_EQ(currentRow(), -1);
    QString mark, note;
    answerDetails(QStringLiteral("SIM"), QStringLiteral("nada"), QDialog::Accepted, &mark, &note);
    control<QAction>(*window, "Detalhes1")->trigger();
    EXPECT_EQ(mark, QString());
    EXPECT_EQ(note, QString());
    // The whole table is compared, so a write that landed on an entry outside the shown period
    // would be noticed as well.
    EXPECT_EQ(storedMarks(), before);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(DetailsWithoutEntries, NoAccountTabOpensEmptyAndChangesNothing) {
    // Locals are destroyed in reverse order, so the window goes before the database and the
    // scripted dialogs it uses.
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempDatabase db;
    browser::TFormPrincipal window;
    db.connect(testsupport::windowDatabase(window));
    window.FillAccounts();
    window.ApplyFilter({});
    // The start value differs from the expected empty mark, so the check below also proves that
    // the dialog was opened.
    QString mark = "?";
    dialogs.answerModal([&](QDialog& dialog) {
        auto& details = dynamic_cast<TFormDetalhes&>(dialog);
        mark = control<QComboBox>(details, "CLocalizar")->currentText();
        control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("SIM"));
        return int(QDialog::Accepted);
    });
    control<QAction>(window, "Detalhes1")->trigger();
    EXPECT_EQ(mark, QString());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailsTest, RefusedSaveShowsWhyAndGivesTheTypedTextBack) {
    // The constraint makes the database itself refuse the note. Its name is chosen so that it can
    // be looked for in the message shown to the clerk.
    db.exec(
        QStringLiteral("ALTER TABLE EXTRATOS ADD CONSTRAINT OBS_SEM_PROIBIDO CHECK (OBS NOT CONTAINING 'proibido')"));
    openWindow(march(1), march(31));
    const std::vector<StoredMark> before = storedMarks();
    insertLateEntry();
    control<fb::Query>(*window, "Qry_Extratos")->moveTo(1);
    // Two answers are queued for one trigger: the first is accepted and its save is refused, the
    // second reads what the reopened dialog holds and cancels.
    answerDetails(QStringLiteral("SIM"), QStringLiteral("texto proibido\ncom duas linhas"));
    QString markBack, noteBack;
    answerDetails({}, {}, QDialog::Rejected, &markBack, &noteBack);
    control<QAction>(*window, "Detalhes1")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("OBS_SEM_PROIBIDO")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(markBack, QStringLiteral("SIM"));
    EXPECT_EQ(noteBack, QStringLiteral("texto proibido\ncom duas linhas"));
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(listDocuments().size(), 4) << "not rebuilt";
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Geral")->transaction().active())
        << "the failed statement's transaction holds no lock";
    // The mark "SIM" was acceptable on its own, but it must not be stored when the note is
    // refused: both values are written or neither.
    expectUnchanged(before);
}

TEST_F(DetailsTest, OfTwoEqualEntriesOnlyTheOneShownIsMarked) {
    // The same TARIFA twice in account 0001 (as the import keeps two equal lines of one day), and
    // once more in account 0002.
    insert({{march(6), "00000000000000003", "TARIFA", 10, "D", "0103"},
            {march(6), "00000000000000003", "TARIFA", 10, "D", "0103", "0002", "777-0"}});
    openWindow(march(1), march(31));
    const QTabBar* tabs = control<QTabBar>(*window, "TabConta");
    // The twin in account 0002 tests the limit to the account only if the window shows the other
    // account, so that is made certain first.
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), browsertest::kAccount);
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(row);
        const QString note = QStringLiteral("tarifa %1 conferida").arg(row);
        dialogs.answerModal([&](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            // This answer uses real keys, which need the dialog to be the active window.
            showAsModal(details);
            // With the old mark selected, the typed "SIM" replaces it instead of being added to
            // it.
            control<QComboBox>(details, "CLocalizar")->lineEdit()->selectAll();
            QTest::keyClicks(control<QComboBox>(details, "CLocalizar")->lineEdit(), QStringLiteral("SIM"));
            QTest::keyClick(control<QComboBox>(details, "CLocalizar"), Qt::Key_Tab);
            QTest::keyClicks(control<QPlainTextEdit>(details, "MObs"), note);
            control<QPushButton>(details, "BtOk")->setFocus();
            QTest::keyClick(control<QPushButton>(details, "BtOk"), Qt::Key_Space);
            return details.result();
        });
        control<QAction>(*window, "Detalhes1")->trigger();
        const std::vector<StoredMark> marks = storedMarks();
        ASSERT_EQ(marks.size(), 6u);
        // Account 0001 by date: DEPOSITO, CHEQUE, the two TARIFA, TED; then account 0002's TARIFA.
        const StoredMark marked{QStringLiteral("SIM"), note};
        // The twins have the same date and history, so which of them comes first in storedMarks()
        // is left open. The test asks only that exactly one carries this round's note.
        EXPECT_EQ(int(marks[2] == marked) + int(marks[3] == marked), 1);
        // The equal entry of account 0002 keeps its mark and its null note.
        EXPECT_EQ(marks[5], (StoredMark{QStringLiteral("NÃO"), QVariant()}));
        EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("OBS")).asString(), note)
            << "the row shown is the one marked";
    }
    const std::vector<StoredMark> marks = storedMarks();
    // Each round writes a different note, so unequal marks show that the second round did not
    // write over the entry marked in the first.
    EXPECT_NE(marks[2], marks[3]);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailsTest, EnterNeverChangesTheMarkAndTheMarkTakesThreeCharacters) {
    openWindow(march(1), march(31));
    const struct {
        const char* name;
        QString typed;  // replaces the mark; null: the stored mark stays
        QString shown;
    } cases[] = {
        {"Enter on NÃO", QString(), "NÃO"},
        {"a word longer than the column", "talvez", "tal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(1);
        QString shown;
        dialogs.answerModal([&](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            showAsModal(details);
            QLineEdit* mark = control<QComboBox>(details, "CLocalizar")->lineEdit();
            // isNull() tells "leave the mark alone" from a typed text.
            if (!c.typed.isNull()) {
                mark->selectAll();
                QTest::keyClicks(mark, c.typed);
            }
            // Both Enter keys are pressed on the mark before OK, so a choice or a closing caused
            // by Enter would show in the mark read next.
            for (int key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(mark, Qt::Key(key));
            shown = control<QComboBox>(details, "CLocalizar")->currentText();
            control<QPushButton>(details, "BtOk")->click();
            return details.result();
        });
        control<QAction>(*window, "Detalhes1")->trigger();
        EXPECT_EQ(shown, c.shown);
        // The cut is made while typing: "talvez" already stands as "tal" in the dialog, and the
        // same three characters are stored.
        EXPECT_EQ(storedMarks()[1].localizado, c.shown);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// Another clerk's change between opening and OK, made on a connection of its own.
class ConcurrentDetailsTest : public DetailsTest {
protected:
    void SetUp() override {
        DetailsTest::SetUp();
        openWindow(march(1), march(31));
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(1);  // CHEQUE, note "antiga\r\nnota"
    }

    // The condition is appended here, so the statement passed in must not have a WHERE of its own.
    // It limits even a plain DELETE to the CHEQUE entry.
    void otherClerk(const QString& sql) { db.exec(sql + QStringLiteral(" WHERE HISTORICO = 'CHEQUE'")); }

    // Opens the details, lets the other clerk act, then types a mark and a note and presses OK;
    // the dialog's second showing reports what it holds and is cancelled.
    void editWhile(const QString& otherSql, QString& markBack, QString& noteBack) {
        // The statement is copied into the answer, which runs only when the action below opens the
        // dialog.
        dialogs.answerModal([=, this](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            // The change is made with the dialog open, after it was filled and before OK, which is
            // the moment the save has to detect.
            otherClerk(otherSql);
            control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("SIM"));
            control<QPlainTextEdit>(details, "MObs")->setPlainText(QStringLiteral("minha nota"));
            control<QPushButton>(details, "BtOk")->click();
            return details.result();
        });
        // markBack and noteBack are filled only if the dialog is shown a second time, after the
        // failed save.
        answerDetails({}, {}, QDialog::Rejected, &markBack, &noteBack);
        control<QAction>(*window, "Detalhes1")->trigger();
    }
};

TEST_F(ConcurrentDetailsTest, AChangeByAnotherClerkIsNotOverwritten) {
    QString markBack, noteBack;
    editWhile(QStringLiteral("UPDATE EXTRATOS SET LOCALIZADO = 'SIM', OBS = 'nota do colega'"), markBack, noteBack);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{browser::kEntryChangedMessage});
    // The colleague also set "SIM", the same mark as typed here, so it is the note that tells
    // whose change was kept.
    EXPECT_EQ(storedMarks()[1], (StoredMark{QStringLiteral("SIM"), QStringLiteral("nota do colega")}));
    EXPECT_EQ(markBack, QStringLiteral("SIM"));
    EXPECT_EQ(noteBack, QStringLiteral("minha nota"));
    // The list shows the colleague's note, so reopening starts from it.
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("OBS")).asString(),
              QStringLiteral("nota do colega"));
    // An active transaction would go on holding its locks against the other clerk, so it must have
    // ended once the conflict was reported.
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Geral")->transaction().active());
    // The list now holds the colleague's values, so the same check finds no difference this time
    // and the new mark and note are stored.
    answerDetails(QStringLiteral("NÃO"), QStringLiteral("revista"));
    control<QAction>(*window, "Detalhes1")->trigger();
    EXPECT_EQ(storedMarks()[1], (StoredMark{QStringLiteral("NÃO"), QStringLiteral("revista")}));
}

TEST_F(ConcurrentDetailsTest, AnEntryDeletedMeanwhileIsReportedAndNothingWritten) {
    QString markBack, noteBack;
    editWhile(QStringLiteral("DELETE FROM EXTRATOS"), markBack, noteBack);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{browser::kEntryGoneMessage});
    // One of the four entries is gone, and the refused save has not put it back.
    EXPECT_EQ(storedMarks().size(), 3u);
    EXPECT_EQ(noteBack, QStringLiteral("minha nota"));
    // The list was rebuilt too, so the deleted entry can no longer be opened from it.
    EXPECT_EQ(listDocuments().size(), 3);
}

TEST_F(DetailsTest, DoubleClickOrEnterOnARowOpensItsDetails) {
    openWindow(march(1), march(31));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView* grid = control<QTableView>(*window, "RxDBGrid1");
    QString entry;
    // Registers the answer for one opening only, so it is called again before each way of opening
    // the dialog. It keeps the entry line shown there and then cancels.
    auto answerShowingEntry = [&] {
        dialogs.answerModal([&](QDialog& dialog) {
            entry = control<QLineEdit>(dialog, "ERegistro")->text();
            return int(QDialog::Rejected);
        });
    };
    int opened = 0;
    // Counting the grid's signal confirms that the simulated clicks add up to exactly one double
    // click.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, [&] { ++opened; });
    answerShowingEntry();
    // A double click as the window system delivers it: press and release, then the double click.
    const QPoint onTarifa =
        grid->visualRect(control<browser::StatementModel>(*window, "DS_Extratos")->index(2, 3)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onTarifa);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, onTarifa);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(entry, QStringLiteral("06/03/2024  –  00000000000000003  –  TARIFA  –  10,00"));

    answerShowingEntry();
    grid->setFocus();
    // The double click left row 2 current, so one step down reaches TED in row 3 before Return
    // opens it.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(currentRow(), 3);
    EXPECT_EQ(entry, QStringLiteral("07/03/2024  –  00000000000000004  –  TED  –  99,00"));
    // Each way opened the dialog once (an unexpected one fails the test).
    EXPECT_TRUE(dialogs.messages.empty());
}

// Starts from the base fixture, so the numbered entries are the only ones and row 1500 is not
// shifted by others.
class DetailsLongListTest : public browsertest::StatementWindowTest {};

TEST_F(DetailsLongListTest, TheEditedEntryStaysCurrentAndInView) {
    insertNumberedEntries(2500);
    openWindow(march(1), march(31));
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Row 1500 of 2500 lies far below the first screenful, so a rebuild that went back to the top
    // would fail the checks on both row and view.
    ASSERT_TRUE(control<fb::Query>(*window, "Qry_Extratos")->moveTo(1500));
    dialogs.answerModal([](QDialog& dialog) {
        auto& details = dynamic_cast<TFormDetalhes&>(dialog);
        showAsModal(details);
        control<QComboBox>(details, "CLocalizar")->lineEdit()->selectAll();
        QTest::keyClicks(control<QComboBox>(details, "CLocalizar")->lineEdit(), QStringLiteral("SIM"));
        // Return in the mark must neither close the dialog nor change the text, or the note typed
        // next would be lost.
        QTest::keyClick(control<QComboBox>(details, "CLocalizar")->lineEdit(), Qt::Key_Return);
        QTest::keyClicks(control<QPlainTextEdit>(details, "MObs"), QStringLiteral("conferido"));
        control<QPushButton>(details, "BtOk")->setFocus();
        QTest::keyClick(control<QPushButton>(details, "BtOk"), Qt::Key_Space);
        return details.result();
    });
    control<QTableView>(*window, "RxDBGrid1")->setFocus();
    // The dialog is opened from the grid's keyboard, and the answer above runs before this call
    // returns.
    QTest::keyClick(control<QTableView>(*window, "RxDBGrid1"), Qt::Key_Return);

    EXPECT_EQ(currentRow(), 1500);
    EXPECT_EQ(gridCurrentRow(), 1500);
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("OBS")).asString(),
              QStringLiteral("conferido"));
    const QTableView* grid = control<QTableView>(*window, "RxDBGrid1");
    // visualRect() gives viewport coordinates, so the current cell is in view only if the
    // viewport's rectangle contains it whole.
    const QRect shown = grid->visualRect(grid->currentIndex());
    EXPECT_TRUE(grid->viewport()->rect().contains(shown)) << "scrolled into view";
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(DetailsDialogLayout, ShowsTheEntryReadOnlyAndNoLabelIsCut) {
    TFormDetalhes dialog;
    dialog.setEntry(QStringLiteral("04/03/2024  –  00000000000012345  –  DEPOSITO  –  150,50"));
    dialog.show();
    EXPECT_TRUE(control<QLineEdit>(dialog, "ERegistro")->isReadOnly());
    // The entry line has to end above the first label, so the two do not overlap.
    EXPECT_LT(control<QLineEdit>(dialog, "ERegistro")->geometry().bottom(),
              control<QLabel>(dialog, "Label1")->geometry().top());
    for (QLabel* label : {control<QLabel>(dialog, "Label1"), control<QLabel>(dialog, "Label2")}) {
        SCOPED_TRACE(label->text().toStdString());
        // A label narrower than its size hint would cut its text, whatever font the platform uses.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(dialog.rect().contains(label->geometry()));
    }
    // The label ends before the mark box begins, so a wider text cannot run under it.
    EXPECT_LT(control<QLabel>(dialog, "Label1")->geometry().right(),
              control<QComboBox>(dialog, "CLocalizar")->geometry().left());
    EXPECT_TRUE(dialog.rect().contains(control<QComboBox>(dialog, "CLocalizar")->geometry()));
}

}  // namespace
