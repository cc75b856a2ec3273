// How the exception handler sorts failures: column message, concurrent change, logged report.
#include "errors/app_exception.h"
#include "errors/null_field_message.h"

#include "firebird/error.h"
#include "platform/app_error.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ibase.h>

namespace {

using platform::MessageKind;

// Added to the text of unexpected failures only. The two line breaks at its start leave a blank
// line between the failure and the hint.
const QString kHint = QStringLiteral("\n\nPara mais informações fale com o Administrador do Sistema");
const QString kConcurrentChange =
    QStringLiteral("A alteração não foi gravada: o registro está sendo alterado por outro usuário. Tente novamente.");

// As the database layer reports it: "TABLE"."COLUMN" and the server's continuation lines.
const QString kServerNullMessage = QStringLiteral(
    "validation error for column \"EXTRATOS\".\"DATA\", value \"*** null ***\"\nAt block line: 1, col: 1");

// NullFieldMessage both decides and shows: it returns true and opens one error box, or returns
// false and opens none. The quoted null value is what decides. With the same column text but no
// quotes around the null the message is not recognised, while the quoted null without the column
// text still is, and the box then names no field.
TEST(NullFieldMessage, RecognisesTheServersNotNullViolation) {
    struct Case {
        const char* name;
        QString message;
        bool recognised;
        QString shown;  // empty: no box
    };
    // 300 characters pass the limit of 255, so the expected box holds the first 255 and drops the
    // other 45.
    const QString longColumn(300, u'X');
    const Case cases[] = {
        {"server message", kServerNullMessage, true,
         QStringLiteral("O campo \"EXTRATOS\".\"DATA\" não pode ficar nulo.")},
        {"column text cut at 255",
         QStringLiteral("validation error for column ") + longColumn + QStringLiteral(", value \"*** null ***\""), true,
         QStringLiteral("O campo ") + QString(255, u'X') + QStringLiteral(" não pode ficar nulo.")},
        {"markers missing", QStringLiteral("campo com valor \"*** null ***\""), true,
         QStringLiteral("O campo não pode ficar nulo.")},
        {"null not quoted", QStringLiteral("validation error for column C, value *** null ***"), false, {}},
        {"other failure", QStringLiteral("arithmetic exception"), false, {}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of messages starts from nothing.
        testsupport::ScriptedDialogs dialogs;
        EXPECT_EQ(errors::NullFieldMessage(c.message), c.recognised) << c.name;
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        } else {
            // An assertion that stops the test, because the next lines read messages[0], which
            // does not exist in an empty list.
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
            EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error) << c.name;
            EXPECT_EQ(dialogs.messages[0].text, c.shown) << c.name;
        }
    }
}

// Each test gets a new fixture object, and so its own empty log folder and its own record of
// dialogs. The folder is the only one handed to AppException, which lets a test tell from the file
// alone whether a failure was logged.
class AppExceptionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(logDir.isValid()); }
    QString logPath() const { return QDir(logDir.path()).filePath(QStringLiteral("ZVKError.log")); }
    // The log is written in Latin-1, so it is decoded that way. A log that cannot be opened reads
    // as empty text.
    QString logText() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // The caption and the control name given here are the ones that the log record test expects to
    // read back.
    void handle(const platform::AppError& error) {
        errors::AppException(error, QStringLiteral("Extratos"), QStringLiteral("BtImportar"), nullptr, {logDir.path()});
    }

    QTemporaryDir logDir;
    testsupport::ScriptedDialogs dialogs;
};

// There are three outcomes. A null in a required column gives an error box and no log; a database
// error with the concurrent change codes gives the retry text and no log; the rest show their own
// text with the hint and are logged.
TEST_F(AppExceptionTest, SortsEachFailureIntoOneMessageAndLogsOnlyTheUnexpected) {
    struct Case {
        const char* name;
        QString message;
        MessageKind kind;
        QString shown;
        bool logged;
        // Last in the struct, so rows without codes can leave it out and get an empty vector.
        std::vector<long> codes;  // a database error with these codes; none: a conversion error
    };
    const QString conflict =
        QStringLiteral("deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 42");
    const Case cases[] = {
        {"not null", kServerNullMessage, MessageKind::Error,
         QStringLiteral("O campo \"EXTRATOS\".\"DATA\" não pode ficar nulo."), false},
        {"update conflict",
         conflict,
         MessageKind::Information,
         kConcurrentChange,
         false,
         {isc_deadlock, isc_update_conflict, isc_concurrent_transaction}},
        // The kind decides, never the words: a message that only says "deadlock" is unexpected.
        {"deadlock only in the text", conflict, MessageKind::Information, conflict + kHint, true},
        {"capital Deadlock", QStringLiteral("Deadlock na tabela"), MessageKind::Information,
         QStringLiteral("Deadlock na tabela") + kHint, true},
        {"other", QStringLiteral("Arquivo inválido"), MessageKind::Information,
         QStringLiteral("Arquivo inválido") + kHint, true},
    };
    for (const Case& c : cases) {
        // The log file and the dialogs are shared by all rows. Without this clearing, a file left
        // by a logged row would make the next row look logged too, and the message count would
        // grow.
        QFile::remove(logPath());
        dialogs.messages.clear();
        // The same conflict text goes through both branches in different rows, so only the type
        // and the codes can explain the different outcome.
        if (c.codes.empty()) handle(platform::ConversionError(c.message));
        else handle(fb::Error(c.message, c.codes));
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.messages[0].kind, c.kind) << c.name;
        EXPECT_EQ(dialogs.messages[0].text, c.shown) << c.name;
        EXPECT_EQ(QFile::exists(logPath()), c.logged) << c.name;
    }
}

TEST_F(AppExceptionTest, LogRecordCarriesClassCaptionAndFocusedControl) {
    handle(platform::IndexError(QStringLiteral("List index out of bounds (3)")));
    // In a new file the pieces are the ruler (0), a blank line (1), the date (2), the error class
    // (3), the description (4), the focused control (5) and the module (6).
    const QStringList lines = logText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[3], QStringLiteral("Tipo de Erro.........: IndexError"));
    // Only the end is compared, which keeps the accented label out of this check.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(": List index out of bounds (3)")));
    EXPECT_EQ(lines[5], QStringLiteral("Objeto com foco......: BtImportar"));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("...............: Extratos")));
}

TEST_F(AppExceptionTest, UnwritableLogStillShowsTheMessage) {
    // A directory under the log's name makes opening the file fail, whatever rights the user has.
    ASSERT_TRUE(QDir(logDir.path()).mkdir(QStringLiteral("ZVKError.log")));
    EXPECT_NO_THROW(handle(platform::AppError(QStringLiteral("falha"))));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("falha") + kHint);
}

}  // namespace
