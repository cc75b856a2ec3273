// Values the table cannot hold, through the main window: a file line whose history or branch is
// tens of thousands of characters long (they once wrapped to a few characters and were stored),
// and a note the database cannot keep. Each is refused with a message and stores nothing.
#include "bank_file.h"
#include "statement_window.h"

#include "browser/details_dialog.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::BankLine;
using testsupport::bankLine;
using testsupport::numberedLines;
using testsupport::writeBankFile;

const QDate kDay(2024, 3, 12);

class OversizedValues : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        openWindow(kDay, kDay);
    }

    // The message shown, without the handler's hint after the blank line.
    QString lastMessage() const {
        return dialogs.messages.empty() ? QString()
                                        : dialogs.messages.back().text.section(QStringLiteral("\n\n"), 0, 0);
    }
    qint64 stored(const QString& condition = QStringLiteral("1 = 1")) {
        fb::Database connection;
        db.connect(connection);
        return testsupport::scalar(connection, QStringLiteral("SELECT COUNT(*) FROM EXTRATOS WHERE ") + condition);
    }

    QTemporaryDir files;
};

TEST_F(OversizedValues, AFileLineTooLongForItsColumnEndsTheImportNamingLineFieldAndLimit) {
    const struct {
        const char* name;
        BankLine line;
        QString message;
    } cases[] = {
        {"history of 65,540",
         {.documento = "7", .historico = "CHEQ" + QString(65536, u'9'), .data = kDay},
         QStringLiteral("Linha 7 de x.bbt: o histórico tem 65.540 caracteres; o máximo é 30.")},
        {"branch of 65,538",
         {.documento = "7", .historico = "TARIFA", .data = kDay, .ag = "99" + QString(65536, u'0')},
         QStringLiteral("Linha 7 de x.bbt: a agência tem 65.538 caracteres; o máximo é 10.")},
        {"history of 31",
         {.documento = "7", .historico = QString(31, u'H'), .data = kDay},
         QStringLiteral("Linha 7 de x.bbt: o histórico tem 31 caracteres; o máximo é 30.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("DELETE FROM EXTRATOS"));
        QStringList lines = numberedLines(6, kDay);
        lines << bankLine(c.line) << numberedLines(8, kDay).mid(7);
        dialogs.messages.clear();
        dialogs.answerOpenFile(writeBankFile(QDir(files.path()).filePath(QStringLiteral("x.bbt")), lines));
        control<QPushButton>(*window, "BtImportar")->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(lastMessage().section(u'\n', 0, 0), c.message);
        EXPECT_EQ(
            lastMessage().section(u'\n', 1),
            QStringLiteral(
                "6 lançamentos das linhas anteriores foram gravados; importar de novo o arquivo corrigido grava só o "
                "que falta."));
        EXPECT_EQ(stored(), 6);
        EXPECT_EQ(stored(QStringLiteral("AG <> '0001' OR HISTORICO STARTING WITH 'CHEQ'")), 0);
    }
}

// The dialog itself holds the mark to three characters and the note to 300; a character outside
// Windows-1252 is the database's to refuse.
TEST_F(OversizedValues, ANoteTheDatabaseCannotHoldIsRefusedAndWritesNothing) {
    insert({{kDay, "00000000000000001", "DEPOSITO"}});
    openWindow(kDay, kDay);  // with the entry's account tab
    dialogs.answerModal([](QDialog& dialog) {
        auto& details = dynamic_cast<browser::TFormDetalhes&>(dialog);
        control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("SIM"));
        control<QPlainTextEdit>(details, "MObs")->setPlainText(QStringLiteral("Pago 😀 ok"));
        return int(QDialog::Accepted);
    });
    dialogs.answerModal([](QDialog&) { return int(QDialog::Rejected); });  // given back to be corrected
    control<QAction>(*window, "Detalhes1")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(lastMessage(), QStringLiteral("O caractere 😀 não pode ser gravado."));
    EXPECT_FALSE(control<fb::Query>(*window, "Qry_Geral")->transaction().active());
    EXPECT_EQ(stored(QStringLiteral("LOCALIZADO = 'NÃO' AND OBS IS NULL")), 1);
}

}  // namespace
}  // namespace reliability
