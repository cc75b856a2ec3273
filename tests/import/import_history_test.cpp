// The import history through the main window: what a done, a stopped and a failed import leave
// in it (always what the table holds), the question before the same file again, and
// "Importações" with its undo, twins told apart; an old database hides it all.
#include "bank_file.h"
#include "history_schema.h"
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/imports_window.h"
#include "import/account_locks.h"
#include "import/import_history.h"
#include "window_controls.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using testsupport::bankLine;
using testsupport::control;

namespace {

const QString kDone = QStringLiteral("Importação Concluída.");
const QDate kDay = testsupport::kBankLineDay;

// Works the main window as a user would and then looks at the database through connections of its
// own, so the checks see only what the window has committed. Answers to dialogs are queued before
// the click that brings them up.
class ImportHistory : public browsertest::StatementWindowTest {
protected:
    // Both dates are the day the bank lines carry, so the window's list covers the entries these
    // tests import.
    void openWindow() { StatementWindowTest::openWindow(kDay, kDay); }

    QString writeFile(const QString& name, const QStringList& lines) {
        return testsupport::writeBankFile(QDir(files.path()).filePath(name), lines);
    }
    // The path is queued first because the click opens the file dialog at once. A test that
    // expects the question about a known file must queue that answer too before calling this.
    void importFile(const QString& path) {
        dialogs.answerOpenFile(path);
        control<QPushButton>(*window, "BtImportar")->click();
    }

    // Connects anew on each call, so it depends on no transaction the window may have open.
    qint64 count(const QString& sql) const {
        fb::Database database;
        db.connect(database);
        return testsupport::scalar(database, sql);
    }
    // One column of the newest import's row, as text.
    QString newest(const char* column) const {
        // The column's name is put into the SQL text, as a parameter cannot stand for a name;
        // callers pass literals. An empty result can mean a blank column or no import at all, and
        // trimmed drops any padding.
        testsupport::Session session(db);
        session.query.setSql(
            {QStringLiteral("SELECT %1 FROM EXTRATO_IMPORTACOES ORDER BY ID DESC ROWS 1").arg(QLatin1String(column))});
        session.query.open();
        return session.query.first() ? session.query.value(0, 0).toString().trimmed() : QString();
    }
    // The history agrees with the table: the entries recorded are the entries stored.
    void expectHistoryMatchesTable() const {
        // Two totals are held against the table: the entries counted in the history's rows, and
        // the stored count kept with each import. They agree only while nothing but imports has
        // changed the table, so a test with several rounds must empty all three tables between
        // them.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")),
                  count(QStringLiteral("SELECT SUM(QTD) FROM EXTRATO_IMPORTACAO_LANCAMENTOS")));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")),
                  count(QStringLiteral("SELECT SUM(GRAVADOS) FROM EXTRATO_IMPORTACOES")));
    }

    // Opens "Importações", hands it to `use`, closes it.
    void withImportsWindow(const std::function<void(browser::TFormImportacoes&)>& use) {
        // The handler is queued before the click, which does not return until the modal window is
        // closed. The cast to a reference throws if some other dialog comes up, so a wrong window
        // cannot go unnoticed.
        dialogs.answerModal([&](QDialog& dialog) {
            use(dynamic_cast<browser::TFormImportacoes&>(dialog));
            return int(QDialog::Accepted);
        });
        control<QPushButton>(*window, "BtImportacoes")->click();
    }
    // Undoes the import on `row` of the window, answering its question with `act`.
    QString undoRow(int row, bool act = true) {
        // Gives back the summary as it stood before the undo: the row is selected first, the label
        // is read, and only then is the button clicked. With act false the question is answered
        // with Cancelar, and nothing should change.
        QString shownState;
        withImportsWindow([&](browser::TFormImportacoes& imports) {
            imports.GImportacoes->selectRow(row);
            shownState = imports.LLancamentos->text();
            dialogs.answerQuestion(act);
            imports.BtDesfazer->click();
        });
        return shownState;
    }

    // Holds the files written by a test and is removed with the fixture.
    QTemporaryDir files;
};

// What the entries' table keeps of an entry comes back whole, whatever its texts hold.
TEST(RecordedEntry, LinesGiveBackTheValuesTheImportBound) {
    // The third text has a real tab and also the characters "%09". If the percent sign were not
    // escaped itself, those characters would come back as a tab. The amounts, 0.1 + 0.2 and 1e15 +
    // 0.5, need 17 significant digits to survive as text.
    const struct {
        const char* name;
        QString historico;
        double valor;
    } cases[] = {
        {"plain", QStringLiteral("TARIFA"), 10},
        {"trailing blanks and accents", QStringLiteral("Cobrança  "), 0.1 + 0.2},
        {"separators and escapes", QStringLiteral("a\tb%09c%25\r\nd"), 1e15 + 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        importer::StatementEntry entry;
        // The trailing blank belongs to the value and must come back with it.
        entry.ag = QStringLiteral("0001 ");
        entry.conta = QStringLiteral("12345-6");
        entry.ago = QStringLiteral("0101");
        entry.documento = QStringLiteral("9");
        entry.historico = c.historico;
        entry.situacao = QStringLiteral("D");
        entry.data = kDay;
        entry.valor = c.valor;
        const QString line = importer::recordedEntryLine(entry, 3);
        // A row of the history keeps several entries in one text, one to a line, so a line break
        // inside an entry would cut it in two.
        EXPECT_FALSE(line.contains(u'\n'));
        const auto back = importer::parseRecordedEntry(line);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->second, 3);
        EXPECT_EQ(back->first.historico, entry.historico);
        EXPECT_EQ(back->first.ag, entry.ag);
        // Compared exactly, not within a tolerance: the amount must come back as the same double.
        EXPECT_EQ(back->first.valor, entry.valor);
        EXPECT_EQ(back->first.data, entry.data);
    }
    // Text of another shape gives no entry, and no exception either.
    EXPECT_FALSE(importer::parseRecordedEntry(QStringLiteral("escrito por outro programa")).has_value());
}

TEST_F(ImportHistory, EveryEndOfAnImportLeavesAHistoryThatAgreesWithTheTable) {
    QStringList lines;
    // Documents 1 to 400 make every line a different entry, so none is dropped as a duplicate.
    for (int i = 1; i <= 400; ++i) lines << bankLine({.documento = QString::number(i)});
    QStringList bad = lines;
    bad[299] = QStringLiteral("linha sem campos");
    const struct {
        const char* name;
        QStringList lines;
        bool stop;
        const char* outcome;
    } cases[] = {
        {"done", lines, false, "CONCLUIDA"},
        {"stopped", lines, true, "INTERROMPIDA"},
        {"failed at line 300", bad, false, "FALHOU"},
    };
    openWindow();
    // The key press below is posted to windowHandle, which is null until the window has a native
    // one; showing it makes sure of that.
    window->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty tables. The first two import the same bytes, so what the
        // first left behind would bring up the question about a known file and make every line a
        // duplicate.
        db.exec(QStringLiteral("DELETE FROM EXTRATOS"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_IMPORTACOES"));
        db.exec(QStringLiteral("DELETE FROM EXTRATO_IMPORTACAO_LANCAMENTOS"));
        QMetaObject::Connection stopAt;
        if (c.stop)
            stopAt = QObject::connect(
                control<QProgressBar>(*window, "P1"), &QProgressBar::valueChanged, window.get(), [&](int line) {
                    // The Escape is posted, not sent, so it is handled when events are next
                    // processed and not in the middle of the progress signal. The event queue
                    // takes ownership of the event.
                    if (line == 150)
                        QCoreApplication::postEvent(window->windowHandle(),
                                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                });
        const QString path =
            writeFile(QStringLiteral("%1.bbt").arg(QString::fromLatin1(c.name).section(u' ', 0, 0)), c.lines);
        importFile(path);
        // Left connected, the handler would also stop the next case at 150, before it reached its
        // bad line. For a case that made no connection this does nothing.
        QObject::disconnect(stopAt);

        EXPECT_EQ(newest("SITUACAO"), QString::fromLatin1(c.outcome));
        expectHistoryMatchesTable();
        // Neither a stop nor a failure takes back what was already stored. The number after a stop
        // is not fixed, so only its being above zero is checked.
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The hash is worked out afresh from the bytes on disk, as lower-case hex.
        EXPECT_EQ(newest("SHA256"),
                  QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
        EXPECT_EQ(newest("TAMANHO"), QString::number(file.size()));
        EXPECT_EQ(newest("ARQUIVO"), QFileInfo(path).fileName());
        EXPECT_EQ(newest("FORMATO"), QStringLiteral("BBT"));
        EXPECT_EQ(newest("USUARIO"), QStringLiteral("SYSDBA"));
        EXPECT_EQ(newest("CONTAS"), browsertest::kAccount);
        EXPECT_EQ(newest("DATA_INICIAL"), kDay.toString(Qt::ISODate));
        EXPECT_FALSE(newest("ESTACAO").isEmpty());
    }
    // The table still holds the last case, the failed one: the 299 lines before the bad one were
    // kept.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 299);
}

TEST_F(ImportHistory, TheSameFileAgainIsAskedAboutAndCancelarImportsNothing) {
    openWindow();
    const QString path =
        writeFile(QStringLiteral("extrato.bbt"), {bankLine({.documento = "1"}), bankLine({.documento = "2"})});
    importFile(path);
    // Read now, while this import is the newest, because the question must quote the time it
    // started.
    const QDateTime started = QDateTime::fromString(newest("INICIO"), Qt::ISODate);

    dialogs.answerQuestion(false);
    importFile(path);
    const QString question = QStringLiteral(
                                 "Este arquivo já foi importado em %1 às %2 por SYSDBA (2 lançamentos gravados). "
                                 "Importar mesmo assim? [Importar|Cancelar]")
                                 .arg(started.date().toString(QStringLiteral("dd/MM/yyyy")),
                                      started.time().toString(QStringLiteral("HH:mm")));
    // One question after two imports: the first, of a file not yet known, asked nothing.
    EXPECT_EQ(dialogs.questions, QStringList{question});
    // The refused import shows no closing message, and the next check finds no history row for it.
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATO_IMPORTACOES")), 1);

    // Importing anyway works as ever: everything is a duplicate.
    dialogs.answerQuestion(true);
    importFile(path);
    // Only the first three lines of the message are compared.
    EXPECT_EQ(
        dialogs.messages.back().text.section(u'\n', 0, 2),
        QStringLiteral("Importação Concluída.\n0 lançamentos gravados.\n2 já estavam gravados e foram ignorados."));
    // An import that stores nothing still gets its own row, with both lines counted as duplicates.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATO_IMPORTACOES")), 2);
    EXPECT_EQ(newest("DUPLICADOS"), QStringLiteral("2"));
    // A file with other bytes is not asked about; a name the database's characters cannot hold is
    // kept as far as they can.
    importFile(writeFile(QStringLiteral("extrato-日本.bbt"), {bankLine({.documento = "3"})}));
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(dialogs.messageHeadlines().last(), kDone);
    // Each of the two characters that cannot be stored becomes one question mark, and the import
    // itself goes through.
    EXPECT_EQ(newest("ARQUIVO"), QStringLiteral("extrato-??.bbt"));
}

TEST_F(ImportHistory, UndoRemovesWhatIsUnchangedKeepsMarkedAndNotedOnesAndTellsTwinsApart) {
    openWindow();
    // The same line goes into both files, so its entries can be told apart only by how many there
    // are.
    const QString fee = bankLine({.documento = "9", .historico = "TARIFA PACOTE"});
    // The first file has one fee of the day, the second two: the second stores only the second fee.
    importFile(writeFile(QStringLiteral("extrato-jan.bbt"), {bankLine({.documento = "1"}), fee}));
    importFile(writeFile(
        QStringLiteral("extrato-fev.bbt"),
        {fee, fee, bankLine({.documento = "2"}), bankLine({.documento = "3"}), bankLine({.documento = "4"})}));
    // Two from the first file and four from the second. Of the second file's five lines, its first
    // fee matches the one already stored.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 6);
    // Marks one entry and puts a note on another, both from the second import, so that the undo
    // meets each reason for keeping an entry.
    db.exec(QStringLiteral("UPDATE EXTRATOS SET LOCALIZADO = 'SIM' WHERE DOCUMENTO = '2'"));
    db.exec(QStringLiteral("UPDATE EXTRATOS SET OBS = 'ver com o banco' WHERE DOCUMENTO = '3'"));

    // Newest first.
    withImportsWindow([](browser::TFormImportacoes& imports) {
        // An ASSERT in a lambda leaves only the lambda; the test itself goes on after it.
        ASSERT_EQ(imports.GImportacoes->rowCount(), 2);
        EXPECT_EQ(imports.GImportacoes->item(0, 2)->text(), QStringLiteral("extrato-fev.bbt"));
        EXPECT_EQ(imports.GImportacoes->item(0, 5)->text(), QStringLiteral("4"));
        EXPECT_EQ(imports.GImportacoes->item(0, 9)->text(), QStringLiteral("Concluída"));
        EXPECT_TRUE(imports.LLimpeza->text().contains(QStringLiteral("não voltam")));
    });
    undoRow(0, false);
    EXPECT_EQ(dialogs.questions.back(),
              QStringLiteral("Desfazer a importação de extrato-fev.bbt (4 lançamentos)? [Desfazer|Cancelar]"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 6);

    // The four entries split as 2 + 1 + 1: the second fee and document 4 are as stored, document 2
    // is marked and document 3 has a note.
    const QString state = undoRow(0);
    EXPECT_EQ(state,
              QStringLiteral(
                  "extrato-fev.bbt — 4 lançamentos gravados: 2 como gravados, 1 já localizado, 1 alterado depois."));
    // The message lists the entries that were kept, so the user can see which ones the undo passed
    // over.
    EXPECT_EQ(dialogs.messages.back().text,
              QStringLiteral("Importação de extrato-fev.bbt desfeita.\n2 lançamentos removidos.\n"
                             "1 lançamento já localizado foi mantido.\n"
                             "1 lançamento alterado depois da importação foi mantido.\n"
                             "  12/03/2024  2  TARIFA  10,00\n  12/03/2024  3  TARIFA  10,00"));
    // One fee stays: the first file's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO = '9'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO IN ('2', '3')")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO = '4'")), 0);
    EXPECT_EQ(newest("SITUACAO"), QStringLiteral("DESFEITA"));
    EXPECT_EQ(newest("DESFEITA_POR"), QStringLiteral("SYSDBA"));
    // REMOVIDOS counts what the undo really took, 2, and not the 4 the import had stored.
    EXPECT_EQ(newest("REMOVIDOS"), QStringLiteral("2"));
    // The list was refreshed.
    EXPECT_EQ(listDocuments().size(), 4);

    // Undone once, it offers no undo again; the window shows who undid it.
    withImportsWindow([](browser::TFormImportacoes& imports) {
        // An undone import stays in the list, still as the newest in row 0, which is why the first
        // file is undone from row 1 below.
        imports.GImportacoes->selectRow(0);
        EXPECT_FALSE(imports.BtDesfazer->isEnabled());
        EXPECT_TRUE(imports.GImportacoes->item(0, 9)->text().startsWith(QStringLiteral("Desfeita por SYSDBA em ")));
        EXPECT_EQ(imports.LLancamentos->text(),
                  QStringLiteral("extrato-fev.bbt — 4 lançamentos gravados: 2 removidos ao "
                                 "desfazer, 1 já localizado, 1 alterado depois."));
    });

    // The first file's undo takes its two entries, the remaining fee among them.
    undoRow(1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO IN ('1', '9')")), 0);
    // Six entries less two for each undo leave documents 2 and 3, which no undo took.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 2);
}

TEST_F(ImportHistory, AnUndoTwiceRemovesNothingMoreAndEntriesGoneElsewhereAreShownAsSuch) {
    openWindow();
    importFile(writeFile(QStringLiteral("extrato.bbt"), {bankLine({.documento = "1"}), bankLine({.documento = "2"})}));
    // Another program removed one of them.
    db.exec(QStringLiteral("DELETE FROM EXTRATOS WHERE DOCUMENTO = '1'"));
    // An entry missing from the table is counted apart and does not stop the undo: 2 stored are
    // shown as 1 as stored and 1 gone.
    EXPECT_EQ(undoRow(0), QStringLiteral("extrato.bbt — 2 lançamentos gravados: 1 como gravados, 1 fora da tabela."));
    EXPECT_EQ(
        dialogs.messages.back().text,
        QStringLiteral(
            "Importação de extrato.bbt desfeita.\n1 lançamento removido.\n1 lançamento já não estava na tabela."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 0);

    // The same entry imported again by another file is not the undone import's.
    importFile(writeFile(QStringLiteral("outro.bbt"), {bankLine({.documento = "2"})}));
    // A second undo of the first import (as from a second window opened before the first undo).
    const importer::UndoResult again = importer::undoImport(
        *control<fb::Query>(*window, "Qry_Geral"), count(QStringLiteral("SELECT MIN(ID) FROM EXTRATO_IMPORTACOES")));
    // undoImport is called directly because the window disables its button for an undone import.
    // MIN(ID) names the first import, and the entry now in the table, though equal in its values,
    // came from the second file and must stay.
    EXPECT_FALSE(again.done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 1);
}

TEST_F(ImportHistory, AnUndoThatMeetsALockRollsBackWholeAndSaysSo) {
    openWindow();
    // One import serves both cases, so the second can run only if the blocked undo of the first
    // left it whole.
    importFile(writeFile(QStringLiteral("extrato.bbt"), {bankLine({.documento = "1"}), bankLine({.documento = "2"})}));
    const struct {
        const char* name;
        std::function<std::function<void()>()> hold;  // holds, and gives what lets go
        QString says;
    } cases[] = {
        {"another clerk's uncommitted change of entry 2",
         [&] {
             // Held by shared pointer because the function returned below must keep the session,
             // and with it the lock, alive after this one ends. Setting VALOR to itself locks the
             // row without changing it, as long as nothing is committed.
             auto other = std::make_shared<testsupport::Session>(db);
             other->query.setSql({QStringLiteral("UPDATE EXTRATOS SET VALOR = VALOR WHERE DOCUMENTO = '2'")});
             other->query.execSql();
             return std::function<void()>([other] { other->transaction.rollback(); });
         },
         importer::kUndoBlockedMessage},
        {"another import holding the account's turn",
         [&] {
             // A connection and a transaction of its own, as another import would have. Only the
             // branch and the account number are filled in, which is all that take is given to go
             // by here.
             auto other = std::make_shared<fb::Database>();
             db.connect(*other);
             auto held = std::make_shared<fb::Transaction>(*other);
             auto turns = std::make_shared<importer::AccountLocks>(*other, *held);
             importer::StatementEntry entry;
             entry.ag = testsupport::kAccountAg;
             entry.conta = testsupport::kAccountConta;
             turns->take(entry);
             return std::function<void()>([other, held, turns] {
                 held->rollback();
                 turns->releaseAll();
             });
         },
         importer::kUndoBlockedMessage + u'\n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> letGo = c.hold();
        undoRow(0);
        // The lock is held for the whole of the undo and let go before the checks, so the next
        // case meets only its own.
        letGo();
        EXPECT_EQ(dialogs.messages.back().kind, platform::MessageKind::Error);
        // Only the beginning is compared. In the second case the expected text ends in a line
        // break, so more must follow the common message there.
        EXPECT_TRUE(dialogs.messages.back().text.startsWith(c.says)) << dialogs.messages.back().text.toStdString();
        // Only entry 2 was locked in the first case, so finding both shows that no removal of
        // entry 1 was left committed. The import also keeps its state and can be undone later.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 2);
        EXPECT_EQ(newest("SITUACAO"), QStringLiteral("CONCLUIDA"));
    }
}

TEST_F(ImportHistory, AnOldDatabaseImportsAsBeforeWithoutAskingOrListing) {
    // The history's objects are dropped before the window opens, so the window never sees them.
    testsupport::dropHistoryObjects(db);
    openWindow();
    // isVisibleTo asks whether the button would show if the window did. The window is not shown in
    // this test, so isVisible would be false in any case and prove nothing.
    EXPECT_FALSE(control<QPushButton>(*window, "BtImportacoes")->isVisibleTo(window.get()));
    const QString path = writeFile(QStringLiteral("extrato.bbt"), {bankLine({.documento = "1"})});
    importFile(path);
    importFile(path);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone}));
    // The second import stored nothing more: duplicates are recognised without the history.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 1);
}

}  // namespace
