// The marks' history in "Detalhes do Registro": the last change under the entry's line and the
// "Histórico" list, whichever program changed the mark, twins apart; an old database without the
// history shows neither and saves as before.
#include "browser/details_dialog.h"
#include "browser/mark_history_dialog.h"
#include "statement_window.h"

#include "firebird/query.h"
#include "history_schema.h"
#include "platform/formatting.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using testsupport::control;

namespace {

using browser::TFormDetalhes;
using browser::TFormHistorico;
using browsertest::StoredMark;

using testsupport::march;

// What the details dialog offered, and the rows of its "Histórico" when that was there.
struct Shown {
    bool historyButton = false;
    QString lastChange;  // empty when the label is hidden
    std::vector<QStringList> historyRows;
};

class MarkHistoryTest : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        insert({{march(4), "00000000000012345", "DEPOSITO", 150.5},
                {march(6), "00000000000000003", "TARIFA", 10, "D", "0103"},
                {march(6), "00000000000000003", "TARIFA", 10, "D", "0103"}});
    }

    // Opens the details of `row`, looks at them (pressing "Histórico" when shown), then either
    // writes `located` and `note` or cancels.
    Shown openDetails(int row, const QString& located = {}, const QString& note = {}) {
        control<fb::Query>(*window, "Qry_Extratos")->moveTo(row);
        Shown shown;
        dialogs.answerModal([&](QDialog& dialog) {
            auto& details = dynamic_cast<TFormDetalhes&>(dialog);
            shown.historyButton = control<QPushButton>(details, "BtHistorico")->isVisibleTo(&details);
            if (control<QLabel>(details, "LUltimaMarcacao")->isVisibleTo(&details))
                shown.lastChange = control<QLabel>(details, "LUltimaMarcacao")->text();
            if (shown.historyButton) {
                dialogs.answerModal([&](QDialog& list) {
                    const QTableWidget* table = dynamic_cast<TFormHistorico&>(list).GHistorico;
                    for (int r = 0; r < table->rowCount(); ++r) {
                        QStringList cells;
                        for (int c = 1; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
                        shown.historyRows.push_back(cells);
                    }
                    return int(QDialog::Accepted);
                });
                control<QPushButton>(details, "BtHistorico")->click();
            }
            if (located.isEmpty()) return int(QDialog::Rejected);
            control<QComboBox>(details, "CLocalizar")->setEditText(located);
            control<QPlainTextEdit>(details, "MObs")->setPlainText(note);
            return int(QDialog::Accepted);
        });
        control<QAction>(*window, "Detalhes1")->trigger();
        return shown;
    }

    static QString today() { return platform::formatShortDate(QDate::currentDate()); }
};

TEST_F(MarkHistoryTest, ChangesMadeInTheModuleAreListedNewestFirstAndTheLastShown) {
    openWindow(march(1), march(31));
    const Shown untouched = openDetails(0, QStringLiteral("SIM"), QStringLiteral("conferido"));
    EXPECT_TRUE(untouched.historyButton);
    EXPECT_EQ(untouched.lastChange, QString());
    EXPECT_TRUE(untouched.historyRows.empty());

    openDetails(0, QStringLiteral("SIM"), QStringLiteral("conferido com o caixa"));
    const Shown shown = openDetails(0);
    EXPECT_TRUE(shown.lastChange.startsWith(QStringLiteral("Observação alterada por SYSDBA em %1 ").arg(today())))
        << shown.lastChange.toStdString();
    ASSERT_EQ(shown.historyRows.size(), 2u);
    // User, address (none on a local file), mark, note.
    EXPECT_EQ(shown.historyRows[0], (QStringList{"SYSDBA", "", "SIM", "conferido com o caixa"}));
    EXPECT_EQ(shown.historyRows[1], (QStringList{"SYSDBA", "", "NÃO → SIM", "conferido"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MarkHistoryTest, ChangesOfOtherProgramsShowWithTheirUserAndTwinsKeepTheirOwn) {
    // Clerks may change entries but not the history: the trigger writes it with rights of its own.
    db.exec(QStringLiteral("GRANT SELECT, UPDATE ON EXTRATOS TO CAIXA, CONFERENTE"));
    // isql-fb, as another user, marks the DEPOSITO before the module is opened.
    const testsupport::IsqlRun isql = testsupport::runIsql(
        db, {QStringLiteral("-user"), QStringLiteral("CAIXA")},
        QStringLiteral("UPDATE EXTRATOS SET LOCALIZADO = 'SIM' WHERE HISTORICO = 'DEPOSITO'; COMMIT;").toUtf8());
    ASSERT_EQ(isql.exitCode, 0) << isql.output.toStdString();
    openWindow(march(1), march(31));
    EXPECT_TRUE(openDetails(0).lastChange.startsWith(QStringLiteral("Marcado como SIM por CAIXA em %1 ").arg(today())));

    // A second connection as yet another user, while the module is open.
    {
        fb::Database other;
        other.setDatabaseName(db.path());
        other.params() = QStringList{QStringLiteral("user_name=CONFERENTE")};
        other.connect();
        fb::Transaction transaction(other);
        transaction.start();
        fb::Query update(other, transaction);
        update.setSql(
            {QStringLiteral("UPDATE EXTRATOS SET LOCALIZADO = 'NÃO', OBS = 'devolvido' WHERE HISTORICO = 'DEPOSITO'")});
        update.execSql();
        transaction.commit();
    }
    const Shown deposit = openDetails(0);
    EXPECT_TRUE(deposit.lastChange.startsWith(QStringLiteral("Marcado como NÃO por CONFERENTE em ")))
        << deposit.lastChange.toStdString();
    ASSERT_EQ(deposit.historyRows.size(), 2u);
    EXPECT_EQ(deposit.historyRows[0], (QStringList{"CONFERENTE", "", "SIM → NÃO", "devolvido"}));
    EXPECT_EQ(deposit.historyRows[1], (QStringList{"CAIXA", "", "NÃO → SIM", ""}));

    // Of the two equal TARIFA entries only the one marked has a history.
    openDetails(1, QStringLiteral("SIM"), QStringLiteral("primeira tarifa"));
    const std::vector<StoredMark> marks = storedMarks();
    const int marked = marks[1].obs == QStringLiteral("primeira tarifa") ? 1 : 2;
    const int twin = 3 - marked;
    EXPECT_EQ(openDetails(marked).historyRows.size(), 1u);
    const Shown other = openDetails(twin);
    EXPECT_EQ(other.lastChange, QString());
    EXPECT_TRUE(other.historyRows.empty());
}

TEST_F(MarkHistoryTest, AnOldDatabaseHidesTheHistoryAndSavesAsBefore) {
    testsupport::dropHistoryObjects(db);
    openWindow(march(1), march(31));
    const Shown shown = openDetails(0, QStringLiteral("SIM"), QStringLiteral("conferido"));
    EXPECT_FALSE(shown.historyButton);
    EXPECT_EQ(shown.lastChange, QString());
    EXPECT_EQ(storedMarks()[0], (StoredMark{QStringLiteral("SIM"), QStringLiteral("conferido")}));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
