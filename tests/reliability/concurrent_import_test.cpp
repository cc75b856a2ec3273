// Two clerks on one database: one imports while the other edits and refreshes, and both import
// the same file at the same time. No entry may be stored twice. Another program's open change
// makes a window wait only a bounded time, and a failed save leaves no lock behind.
#include "bank_file.h"
#include "delaying_proxy.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include "browser/details_dialog.h"
#include "browser/entry_details.h"
#include "browser/main_window.h"
#include "browser/statement_model.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "import/statement_import.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <barrier>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::numberedLines;
using testsupport::TestServer;
using testsupport::writeBankFile;

const QString kDone = QStringLiteral("Importação Concluída.");
const QDate kToday = QDate::currentDate();
constexpr int kLines = 150;

// Another program's change of the opening entry, not yet committed.
struct OpenChange {
    explicit OpenChange(const testsupport::TempDatabase& db) {
        db.connect(database);
        transaction.start();
        update.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = 'em revisão' WHERE DOCUMENTO = 'A0'")});
        update.execSql();
    }
    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query update{database, transaction};
};

class TwoClerks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        db.grantToPublic();
        db.exec(QStringLiteral(
            "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
            "VALUES (CURRENT_DATE, '0000', 'A0', 'ABERTURA', 1, 'C', 'NÃO', '0001', '12345-6')"));
        // The same entry twice in the file: two real entries, both to be kept.
        QStringList lines = numberedLines(kLines, kToday);
        lines.insert(kLines / 2, lines[10]);
        path = writeBankFile(QDir(files.path()).filePath(QStringLiteral("extrato.bbt")), lines);
        host.resize(900, 640);
        host.show();
        insertSql = control<fb::Query>(browser::TFormPrincipal(), "Qry_INSExtrato")->sql();
    }
    void TearDown() override {
        for (const QPointer<browser::TFormPrincipal>& window : windows) delete window.data();
    }

    browser::TFormPrincipal* openWindow() {
        browser::TFormPrincipal* window =
            module::openModuleWindow({QStringLiteral("Extratos"), &host, int(windows.size()) + 1, db.connectionString(),
                                      QStringLiteral("MARIA"), TestServer::password(QStringLiteral("MARIA"))});
        windows << window;
        return window;
    }
    void importFile(browser::TFormPrincipal& window) {
        dialogs.answerOpenFile(path);
        control<QPushButton>(window, "BtImportar")->click();
    }
    qint64 scalar(const QString& sql) const {
        fb::Database connection;
        db.connect(connection);
        return testsupport::scalar(connection, sql);
    }
    // The file's entries as stored: each of its 150 entries once, entry 11 twice.
    void expectTheFileStoredOnce() const {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO <> 'A0'")), kLines + 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO = '11'")), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT DOCUMENTO) FROM EXTRATOS WHERE DOCUMENTO <> 'A0'")),
                  kLines);
    }

    // An import that another transaction holds back stops at its first line after the wait,
    // saying so, with nothing stored; once `release` ends that transaction, it goes through.
    void expectHeldBackUntil(browser::TFormPrincipal& window, const std::function<void()>& release) {
        importFile(window);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(
            QStringLiteral("Linha 1 de extrato.bbt: Os extratos estão sendo alterados por outro usuário. "
                           "Tente novamente em instantes.\n")))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 1);
        release();
        importFile(window);
        EXPECT_EQ(dialogs.messageHeadlines().mid(1), QStringList{kDone});
        expectTheFileStoredOnce();
    }

    // The next details dialog is answered with OK on the mark "SIM" and the note "conferido".
    void answerDetailsWithConferido() {
        dialogs.answerModal([](QDialog& dialog) {
            auto& details = dynamic_cast<browser::TFormDetalhes&>(dialog);
            control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("SIM"));
            control<QPlainTextEdit>(details, "MObs")->setPlainText(QStringLiteral("conferido"));
            return int(QDialog::Accepted);
        });
    }

    // Runs `action` once, as the next event after `window`'s import reaches `line`: the import
    // handles events between its batches, when it holds no transaction, as a click of the other
    // clerk would come.
    void atLine(browser::TFormPrincipal& window, int line, std::function<void()> action) {
        auto pending = std::make_shared<std::function<void()>>(std::move(action));
        QProgressBar* progress = control<QProgressBar>(window, "P1");
        QObject::connect(progress, &QProgressBar::valueChanged, progress, [&window, line, pending](int value) {
            if (value != line || !*pending) return;
            QMetaObject::invokeMethod(&window, std::exchange(*pending, nullptr), Qt::QueuedConnection);
        });
    }
    // An import of the file on a connection of its own, as another clerk's machine runs it.
    importer::ImportResult importElsewhere(const importer::ImportProgress& progress,
                                           const importer::BatchLimits& limits) const {
        return importElsewhere(path, progress, limits);
    }
    importer::ImportResult importElsewhere(const QString& file, const importer::ImportProgress& progress,
                                           const importer::BatchLimits& limits) const {
        fb::Database database;
        db.connect(database);
        fb::Transaction insertTransaction(database);
        fb::Query insert(database, insertTransaction);
        insert.setSql(insertSql);
        importer::ImportTarget target{insertTransaction, insert};
        return importer::importStatementFile(file, target, progress, limits);
    }

    // How much `count` grows while `database` imports `batches` batches of 16 lines of eight
    // accounts in turn, all stored.
    qint64 whileImportingEightAccounts(fb::Database& database, int batches, const QString& prefix,
                                       const std::function<qint64()>& count) const {
        QStringList lines;
        for (int line = 0; line < batches * 16; ++line)
            lines << testsupport::bankLine({.documento = prefix + QString::number(line),
                                            .data = kToday,
                                            .conta = QStringLiteral("%1-0").arg(line % 8)});
        const QString file = writeBankFile(QDir(files.path()).filePath(prefix + QStringLiteral(".bbt")), lines);
        fb::Transaction insertTransaction(database);
        fb::Query insert(database, insertTransaction);
        insert.setSql(insertSql);
        importer::ImportTarget target{insertTransaction, insert};
        const qint64 before = count();
        const importer::ImportResult result =
            importer::importStatementFile(file, target, {}, {.lines = 16, .milliseconds = 1'000'000});
        EXPECT_EQ(result.stored, batches * 16);
        return count() - before;
    }

    const testsupport::TempDatabase db = TestServer::createDatabase();
    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir files;
    QString path;
    QWidget host;
    QList<QPointer<browser::TFormPrincipal>> windows;
    QStringList insertSql;
};

TEST_F(TwoClerks, OneEditsAndRefreshesWhileTheOtherImports) {
    browser::TFormPrincipal* importing = openWindow();
    browser::TFormPrincipal* editing = openWindow();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();
    int listedDuringImport = 0;
    atLine(*importing, 100, [&] {
        answerDetailsWithConferido();
        control<QAction>(*editing, "Detalhes1")->trigger();
        // The list opens with its first screen; the rest is read as the grid or a search needs it.
        control<browser::StatementModel>(*editing, "DS_Extratos")->fetchAll();
        listedDuringImport = control<browser::StatementModel>(*editing, "DS_Extratos")->rowCount();
    });
    importFile(*importing);

    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    // The list rebuilt after the edit shows the opening entry and the lines committed so far:
    // at least the first 100.
    EXPECT_GE(listedDuringImport, 1 + 100);
    EXPECT_LE(listedDuringImport, 1 + kLines + 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO = 'A0' AND LOCALIZADO = 'SIM' "
                                    "AND OBS = 'conferido'")),
              1);
    expectTheFileStoredOnce();
    control<QDateEdit>(*editing, "Data1")->setDate(kToday.addDays(-1));
    control<browser::StatementModel>(*editing, "DS_Extratos")->fetchAll();
    EXPECT_EQ(control<browser::StatementModel>(*editing, "DS_Extratos")->rowCount(), 1 + kLines + 1);
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
}

// One thread: the second window's import runs whole from inside the first one's.
TEST_F(TwoClerks, AnImportInsideTheOtherOnesStoresTheFileOnce) {
    browser::TFormPrincipal* first = openWindow();
    browser::TFormPrincipal* second = openWindow();
    atLine(*first, 40, [&] { importFile(*second); });
    importFile(*first);
    EXPECT_EQ(dialogs.messageHeadlines(), (QStringList{kDone, kDone}));
    expectTheFileStoredOnce();
}

// Two clerks' machines importing the file at once, batch by batch in step: both look for the
// same entries at the same time, and the reservation lets only one of them store each.
TEST_F(TwoClerks, TwoImportsInLockstepStoreTheFileOnce) {
    std::barrier lockstep(2);
    const importer::BatchLimits tenLines{.lines = 10, .milliseconds = 1'000'000};
    importer::ImportResult results[2];
    QString failures[2];
    std::vector<std::thread> clerks;
    for (int clerk = 0; clerk < 2; ++clerk) {
        clerks.emplace_back([&, clerk] {
            importer::ImportProgress progress;
            progress.started = [&](int) { lockstep.arrive_and_wait(); };
            progress.betweenBatches = [&] { lockstep.arrive_and_wait(); };
            try {
                results[clerk] = importElsewhere(progress, tenLines);
            } catch (const std::exception& error) {
                failures[clerk] = QString::fromUtf8(error.what());
                lockstep.arrive_and_drop();
            }
        });
    }
    for (std::thread& clerk : clerks) clerk.join();

    for (const QString& failure : failures) EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Each batch was stored by one of them and skipped by the other.
    EXPECT_EQ(results[0].stored + results[1].stored, kLines + 1);
    EXPECT_EQ(results[0].duplicates + results[1].duplicates, kLines + 1);
    expectTheFileStoredOnce();
}

// The window's import and another machine's at the same time, each in its own batches.
TEST_F(TwoClerks, TheWindowAndAnotherMachineImportingAtOnceStoreTheFileOnce) {
    browser::TFormPrincipal* window = openWindow();
    importer::ImportResult other;
    QString otherFailure;
    std::thread elsewhere([&] {
        try {
            other = importElsewhere({}, {});
        } catch (const std::exception& error) {
            otherFailure = QString::fromUtf8(error.what());
        }
    });
    importFile(*window);
    elsewhere.join();

    EXPECT_TRUE(otherFailure.isEmpty()) << otherFailure.toStdString();
    EXPECT_EQ(other.stored + other.duplicates, kLines + 1);
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    expectTheFileStoredOnce();
}

// Two clerks import files of the same two accounts in opposite order at the same time: each holds
// its first account's turn when it comes to the other's. Neither waits while it holds a turn, so
// both go through at once and nothing is stored twice.
TEST_F(TwoClerks, ImportsOfTwoAccountsInOppositeOrderDoNotWaitOnEachOther) {
    const auto lines = [](const char* ag, const char* conta, int from) {
        QStringList made;
        for (int document = from; document < from + 5; ++document)
            made << testsupport::bankLine(
                {.documento = QStringLiteral("X%1").arg(document), .data = kToday, .ag = ag, .conta = conta});
        return made;
    };
    const QString files2[] = {writeBankFile(QDir(files.path()).filePath(QStringLiteral("ab.bbt")),
                                            lines("0001", "12345-6", 1) + lines("0002", "777-0", 1)),
                              writeBankFile(QDir(files.path()).filePath(QStringLiteral("ba.bbt")),
                                            lines("0002", "777-0", 6) + lines("0001", "12345-6", 6))};
    std::barrier bothHoldTheirFirst(2);
    importer::ImportResult results[2];
    QString failures[2];
    std::vector<std::thread> clerks;
    for (int clerk = 0; clerk < 2; ++clerk) {
        clerks.emplace_back([&, clerk] {
            importer::ImportProgress progress;
            progress.advanced = [&](int line) {
                if (line == 6) bothHoldTheirFirst.arrive_and_wait();
            };
            try {
                fb::Database database;
                db.connect(database);
                fb::Transaction insertTransaction(database);
                fb::Query insert(database, insertTransaction);
                insert.setSql(insertSql);
                importer::ImportTarget target{insertTransaction, insert};
                results[clerk] = importer::importStatementFile(files2[clerk], target, progress,
                                                               {.lines = 100, .milliseconds = 1'000'000});
            } catch (const std::exception& error) {
                failures[clerk] = QString::fromUtf8(error.what());
            }
        });
    }
    for (std::thread& clerk : clerks) clerk.join();
    for (const QString& failure : failures) EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(results[0].stored + results[1].stored, 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO STARTING WITH 'X'")), 20);
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(DISTINCT AG || CONTA || DOCUMENTO) FROM EXTRATOS WHERE DOCUMENTO STARTING WITH 'X'")),
              20);
}

// A batch takes the turns of all its accounts in its own transaction, held until the batch ends:
// the transactions, and the round trips, of a batch do not grow with its accounts.
TEST_F(TwoClerks, ABatchOfEightAccountsTakesTheirTurnsInOneTransaction) {
    fb::Database database;
    db.connect(database);
    const auto transactionsOfImporting = [&](int batches, const QString& prefix) {
        return whileImportingEightAccounts(database, batches, prefix, [&] {
            return testsupport::scalar(database, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"));
        });
    };
    const qint64 oneBatch = transactionsOfImporting(1, QStringLiteral("P"));
    const qint64 fiveBatches = transactionsOfImporting(5, QStringLiteral("Q"));
    // Each further batch: at most one, as its commit keeps the transaction going under a new
    // number, and a real commit and start where the batches outlast the transaction's second. With
    // a transaction of its own for the turns it took two.
    EXPECT_LE(fiveBatches - oneBatch, 4 + 2);
}

// Behind a relay that counts the round trips: a batch of lines of eight
// accounts takes their turns together, so a further batch costs a few round trips more than the
// batch's own transaction, block and commit, not one more per account.
TEST_F(TwoClerks, ABatchOfEightAccountsTakesTheirTurnsInOneRoundTrip) {
    const testsupport::DelayingProxy relay(TestServer::address().section(u'/', 1).toInt());
    fb::Database database;
    db.connectThrough(relay.port(), database);
    const auto requestsOfImporting = [&](int batches, const QString& prefix) {
        return whileImportingEightAccounts(database, batches, prefix, [&] { return qint64(relay.requests()); });
    };
    // The first import claims the accounts and prepares the statements.
    requestsOfImporting(1, QStringLiteral("P"));
    const qint64 oneBatch = requestsOfImporting(1, QStringLiteral("Q"));
    const qint64 fiveBatches = requestsOfImporting(5, QStringLiteral("R"));
    // Each further batch: its first account's turn, the other seven turns' block, the lines' block
    // and the commit, which keeps the transaction for the next batch; one more commit and start
    // where the batches outlast the transaction's second. With a transaction of its own for the
    // turns it took 6, with an update and a transaction start per account 13.
    EXPECT_LE(fiveBatches - oneBatch, 4 * 4 + 2);
}

// Another program keeps a change of a row open. Where imports take turns per account, the import
// does not wait for it.
TEST_F(TwoClerks, AnOpenChangeOfAnotherProgramHoldsNoImport) {
    browser::TFormPrincipal* window = openWindow();
    OpenChange other(db);
    importFile(*window);
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    expectTheFileStoredOnce();
}

// On an older database, without the table of turns, each batch reserves the whole table: the
// import waits for the other program's change a few seconds, then stops at its first line with a
// message; once the change is committed the import goes through.
TEST_F(TwoClerks, OnAnOlderDatabaseAnOpenChangeOfAnotherProgramStopsTheImportWithAClearMessage) {
    db.exec(QStringLiteral("DROP TABLE EXTRATO_IMPORTACAO_TRAVAS"));
    browser::TFormPrincipal* window = openWindow();
    OpenChange other(db);
    fb::Transaction& change = other.transaction;

    expectHeldBackUntil(*window, [&] { change.commit(); });
}

// A clerk without the right to the turns reserves the whole table for each of his batches, as on
// an older database. An import that takes turns never waits inside its batch, so it waits for the
// reservation before its batch starts: a few seconds, then it stops at its first line with the
// same message; once the reservation ends, it goes through, and its end lets the table go.
TEST_F(TwoClerks, AWholeTableReservationHoldsBackAnImportThatTakesTurnsWithAClearMessage) {
    browser::TFormPrincipal* window = openWindow();
    fb::Database other;
    db.connect(other);
    fb::Transaction reserving(other);
    reserving.startReserving(QStringLiteral("EXTRATOS"), 1);

    expectHeldBackUntil(*window, [&] { reserving.commit(); });
    // The import's end keeps no share of the table, retained from its batches: the whole table is
    // reserved again at once.
    fb::Transaction again(other);
    EXPECT_NO_THROW(again.startReserving(QStringLiteral("EXTRATOS"), 1));
}

// A clerk's machine stops in the middle of a batch (its import's thread held inside the batch,
// its transactions open): the other clerk saves a note and imports another account meanwhile;
// an import of the held account waits the lock timeout and names who holds it and since when.
// Once the frozen batch goes on, the file is stored once.
TEST_F(TwoClerks, AFrozenImportHoldsOnlyItsOwnAccount) {
    browser::TFormPrincipal* window = openWindow();
    std::mutex mutex;
    std::condition_variable changed;
    bool frozen = false;
    bool thawed = false;
    importer::ImportProgress progress;
    progress.advanced = [&](int line) {
        if (line != 15) return;  // lines 11 to 14 are in the open batch
        std::unique_lock lock(mutex);
        frozen = true;
        changed.notify_all();
        changed.wait(lock, [&] { return thawed; });
    };
    importer::ImportResult other;
    QString otherFailure;
    std::thread elsewhere([&] {
        try {
            other = importElsewhere(progress, {.lines = 10, .milliseconds = 1'000'000});
        } catch (const std::exception& error) {
            otherFailure = QString::fromUtf8(error.what());
        }
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return frozen; });
    }

    answerDetailsWithConferido();
    control<QAction>(*window, "Detalhes1")->trigger();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE LOCALIZADO = 'SIM' AND OBS = 'conferido'")),
              1);
    QStringList otherAccount;
    for (int document = 1; document <= 20; ++document)
        otherAccount << testsupport::bankLine(
            {.documento = QStringLiteral("B%1").arg(document), .data = kToday, .ag = "0002", .conta = "777-0"});
    dialogs.answerOpenFile(writeBankFile(QDir(files.path()).filePath(QStringLiteral("outra.bbt")), otherAccount));
    control<QPushButton>(*window, "BtImportar")->click();
    EXPECT_EQ(dialogs.messageHeadlines(), QStringList{kDone});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE CONTA = '777-0'")), 20);
    db.exec(QStringLiteral("DELETE FROM EXTRATOS WHERE CONTA = '777-0'"));

    importFile(*window);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    static const QRegularExpression held(QStringLiteral(
        "^Linha 1 de extrato\\.bbt: A conta 0001 - 12345-6 está sendo importada por \\w+ \\(estação [^)]+\\) "
        "desde \\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d:\\d\\d\\. Tente novamente em instantes\\.\n"
        "Nenhum lançamento novo foi gravado; importar o arquivo de novo grava só o que falta\\."));
    const QString message = dialogs.messages[1].text.section(QStringLiteral("\n\n"), 0, 0);
    EXPECT_TRUE(held.match(message).hasMatch()) << message.toStdString();

    {
        std::lock_guard lock(mutex);
        thawed = true;
    }
    changed.notify_all();
    elsewhere.join();
    EXPECT_TRUE(otherFailure.isEmpty()) << otherFailure.toStdString();
    EXPECT_EQ(other.stored + other.duplicates, kLines + 1);
    importFile(*window);
    EXPECT_EQ(dialogs.messageHeadlines().mid(2), QStringList{kDone});
    expectTheFileStoredOnce();
}

// Another clerk's import of one account, stopped with its first line in its open batch: it holds
// that account until it is let go on.
class StoppedImport {
public:
    StoppedImport(std::function<importer::ImportResult(const importer::ImportProgress&)> import) {
        importer::ImportProgress progress;
        progress.advanced = [this](int line) {
            if (line != 2) return;
            std::unique_lock lock(mutex_);
            stopped_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return goOn_; });
        };
        thread_ = std::thread([this, import, progress] {
            try {
                result_ = import(progress);
            } catch (const std::exception& error) {
                failure_ = QString::fromUtf8(error.what());
            }
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_; });
    }
    ~StoppedImport() { finish(); }
    // Lets it go on and waits for its end: what it stored, or its failure.
    importer::ImportResult finish() {
        {
            std::lock_guard lock(mutex_);
            goOn_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        EXPECT_TRUE(failure_.isEmpty()) << failure_.toStdString();
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    bool goOn_ = false;
    importer::ImportResult result_;
    QString failure_;
    std::thread thread_;
};

// Another import holds the account of a batch's fourth line when the batch's eight accounts are
// taken, in the import's first batch (the account not yet claimed by it) or in its second: the
// batch stores and commits the three lines before that line, waits for that account alone and
// names it with who holds it. Once the other import is done, importing the file again stores the
// rest.
TEST_F(TwoClerks, AnAccountHeldElsewhereInTheMiddleOfABatchStopsItAtThatAccountsFirstLine) {
    const struct {
        const char* prefix;
        bool fromTheSecondBatch;
        int stoppedAt;
    } cases[] = {{"M", false, 4}, {"N", true, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const QString prefix = QString::fromLatin1(c.prefix);
        QStringList heldAccount;
        for (int document = 1; document <= 20; ++document)
            heldAccount << testsupport::bankLine({.documento = QStringLiteral("F%1%2").arg(prefix).arg(document),
                                                  .data = kToday,
                                                  .conta = QStringLiteral("3-0")});
        const QString heldFile =
            writeBankFile(QDir(files.path()).filePath(prefix + QStringLiteral("3.bbt")), heldAccount);
        const auto importHeldAccount = [&](const importer::ImportProgress& progress) {
            return importElsewhere(heldFile, progress, {.lines = 10, .milliseconds = 1'000'000});
        };
        QStringList eightAccounts;
        for (int line = 0; line < 32; ++line)
            eightAccounts << testsupport::bankLine({.documento = prefix + QString::number(line),
                                                    .data = kToday,
                                                    .conta = QStringLiteral("%1-0").arg(line % 8)});
        const QString file = writeBankFile(QDir(files.path()).filePath(prefix + QStringLiteral(".bbt")), eightAccounts);
        const importer::BatchLimits sixteenLines{.lines = 16, .milliseconds = 1'000'000};

        std::unique_ptr<StoppedImport> other;
        if (!c.fromTheSecondBatch) other = std::make_unique<StoppedImport>(importHeldAccount);
        importer::ImportProgress progress;
        progress.betweenBatches = [&] {
            if (!other) other = std::make_unique<StoppedImport>(importHeldAccount);
        };
        QString message;
        try {
            importElsewhere(file, progress, sixteenLines);
        } catch (const importer::ImportLineError& error) {
            message = error.message();
        }
        ASSERT_TRUE(other);
        EXPECT_EQ(other->finish().stored, 20);

        const QRegularExpression held(
            QStringLiteral(
                "^Linha %1 de %2\\.bbt: A conta 0001 - 3-0 está sendo importada por \\w+ \\(estação [^)]+\\) "
                "desde \\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d:\\d\\d\\. Tente novamente em instantes\\.\n")
                .arg(c.stoppedAt)
                .arg(prefix));
        EXPECT_TRUE(held.match(message).hasMatch()) << message.toStdString();
        const QString stored =
            QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE DOCUMENTO STARTING WITH '%1' AND %2").arg(prefix);
        EXPECT_EQ(scalar(stored.arg(QStringLiteral("1 = 1"))), c.stoppedAt - 1);
        EXPECT_EQ(scalar(stored.arg(
                      QStringLiteral("CAST(SUBSTRING(DOCUMENTO FROM 2) AS INTEGER) < %1").arg(c.stoppedAt - 1))),
                  c.stoppedAt - 1);

        const importer::ImportResult again = importElsewhere(file, {}, sixteenLines);
        EXPECT_EQ(again.stored, 32 - (c.stoppedAt - 1));
        EXPECT_EQ(scalar(stored.arg(QStringLiteral("1 = 1"))), 32);
    }
}

// Snapshot reads never wait for the other program's row lock; the details save waits for it at
// most the lock timeout, fails with a message, and ends its transaction, so that neither window's
// import then waits on a lock left by the failed save.
TEST_F(TwoClerks, AFailedDetailsSaveLeavesNoLockForEitherWindowsImport) {
    browser::TFormPrincipal* editing = openWindow();
    browser::TFormPrincipal* second = openWindow();
    OpenChange other(db);
    fb::Transaction& change = other.transaction;

    editing->ApplyFilter(QString());
    ASSERT_EQ(control<browser::StatementModel>(*editing, "DS_Extratos")->rowCount(), 1);
    EXPECT_TRUE(control<fb::Query>(*editing, "Qry_Extratos")->field(QStringLiteral("OBS")).isNull());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();

    answerDetailsWithConferido();
    dialogs.answerModal([](QDialog&) { return int(QDialog::Rejected); });  // the dialog comes back
    control<QAction>(*editing, "Detalhes1")->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{browser::kEntryChangedMessage});
    EXPECT_FALSE(control<fb::Query>(*editing, "Qry_Geral")->transaction().active());

    change.rollback();
    importFile(*second);
    importFile(*editing);
    EXPECT_EQ(dialogs.messageHeadlines().mid(1), (QStringList{kDone, kDone}));
    expectTheFileStoredOnce();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE OBS IS NOT NULL OR LOCALIZADO <> 'NÃO'")), 0);
}

}  // namespace
}  // namespace reliability
