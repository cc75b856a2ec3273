// Another program holds an uncommitted change of an entry: the lists still read at once, saving
// the entry's details gives up after the lock timeout with a message, and that failed save leaves
// no lock behind, so that imports from this window and from another one go through.
#include "bank_file.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "test_server.h"

#include "browser/details_dialog.h"
#include "browser/main_window.h"
#include "browser/statement_model.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "module/startup.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace reliability {
namespace {

using testsupport::TestServer;

const QString kDone = QStringLiteral("Importação Concluída.");
// The file's lines carry today's date, like the CURRENT_DATE of the entry inserted in SetUp.
const QDate kToday = QDate::currentDate();

class LockedEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        // The windows connect as MARIA, who gets her rights on the tables through PUBLIC.
        db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON EXTRATOS TO PUBLIC"));
        db.exec(QStringLiteral("GRANT SELECT ON EXTRATO_SALDOS TO PUBLIC"));
        // A0 starts with no note and the mark NÃO; the last count of the test expects to find it
        // like that again.
        db.exec(QStringLiteral("INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA) "
                               "VALUES (CURRENT_DATE, '0000', 'A0', 'ABERTURA', 1, 'C', 'NÃO', '0001', '12345-6')"));
        path = writeBankFile(QDir(files.path()).filePath(QStringLiteral("extrato.bbt")), numberedLines(20, kToday));
        host.resize(900, 640);
        host.show();
    }
    void TearDown() override {
        // A QPointer turns null when its window is already gone, and deleting null does nothing.
        // The windows go here, before the members they use, such as host and db, are destroyed.
        for (const QPointer<browser::TFormPrincipal>& window : windows) delete window.data();
    }

    browser::TFormPrincipal* openWindow() {
        browser::TFormPrincipal* window = module::openModuleWindow(
            {QStringLiteral("Extratos"), &host, int(windows.size()) + 1, db.connectionString(), QStringLiteral("MARIA"),
             TestServer::password(QStringLiteral("MARIA"))});
        windows << window;
        return window;
    }
    qint64 scalar(const QString& sql) const {
        // Each count opens a new connection, so it sees what has been committed by then and
        // nothing pending.
        fb::Database connection;
        db.connect(connection);
        return testsupport::scalar(connection, sql);
    }

    // Declared first and so destroyed last, after the dialogs, the host widget and the list of
    // windows.
    const testsupport::TempDatabase db = TestServer::createDatabase();
    testsupport::ScriptedDialogs dialogs;
    QTemporaryDir files;
    QString path;
    QWidget host;
    QList<QPointer<browser::TFormPrincipal>> windows;
};

TEST_F(LockedEntry, AFailedSaveLeavesNoLockBehind) {
    browser::TFormPrincipal* editing = openWindow();
    browser::TFormPrincipal* other = openWindow();
    ASSERT_EQ(editing->DS_Extratos->rowCount(), 1);

    fb::Database elsewhere;
    db.connect(elsewhere);
    // This transaction plays the other program: from execSql until the rollback its uncommitted
    // update keeps A0 locked against other writers.
    fb::Transaction change(elsewhere);
    fb::Query update(elsewhere, change);
    change.start();
    update.setSql({QStringLiteral("UPDATE EXTRATOS SET OBS = 'em revisão' WHERE DOCUMENTO = 'A0'")});
    update.execSql();

    // Snapshot reads never wait for the row's lock: the list shows the committed note.
    editing->ApplyFilter(QString());
    ASSERT_EQ(editing->DS_Extratos->rowCount(), 1);
    EXPECT_TRUE(editing->Qry_Extratos->field(QStringLiteral("OBS")).isNull());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // Queued for the details dialog that the action opens. Both values differ from the stored
    // ones, so the save has to write to the locked row.
    dialogs.answerModal([](QDialog& dialog) {
        auto& details = dynamic_cast<browser::TFormDetalhes&>(dialog);
        details.CLocalizar->setEditText(QStringLiteral("SIM"));
        details.MObs->setPlainText(QStringLiteral("conferido"));
        return int(QDialog::Accepted);
    });
    editing->Detalhes1->trigger();  // waits for the lock, at most the lock timeout
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("A alteração não foi gravada: o registro está sendo alterado por "
                                                       "outro usuário. Tente novamente."));
    // A transaction still open here could keep its locks and block the imports below.
    EXPECT_FALSE(editing->Tr_Geral.active());

    // Frees the row and drops 'em revisão', so A0 has no note again.
    change.rollback();
    dialogs.answerOpenFile(path);
    other->BtImportar->click();
    dialogs.answerOpenFile(path);
    // The second window imports the same file: it ends with the same message but adds no rows, as
    // the count below shows.
    editing->BtImportar->click();
    // mid(1) leaves out the message of the failed save.
    EXPECT_EQ(dialogs.messageTexts().mid(1), (QStringList{kDone, kDone}));
    // A0 and the 20 lines of the file, each stored once although the file was imported twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS")), 1 + 20);
    // All 21 rows match when neither the note rolled back nor the refused "SIM" and "conferido"
    // reached the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE OBS IS NULL AND LOCALIZADO = 'NÃO'")), 1 + 20);
}

}  // namespace
}  // namespace reliability
