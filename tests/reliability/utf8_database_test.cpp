// Texts that another program stored through a UTF8 attachment, in a history and in a note, on a
// UTF8 database and on a WIN1252 one: the module starts, lists and shows them whole.
#include "scripted_dialogs.h"
#include "temp_database.h"

#include "browser/main_window.h"
#include "browser/statement_model.h"
#include "firebird/query.h"
#include "module/startup.h"
#include "window_controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::Charset;

// One database character set with a history and a note that it can hold.
struct Case {
    const char* name;
    Charset charset;
    QString history;
    QString note;
};

// The Utf8 texts have characters that WIN1252 lacks, among them an emoji that takes four bytes in
// UTF-8 and two QChars. The Win1252 texts keep to characters of that set, but ones outside
// Latin-1, such as € and Œ, which a mix-up of the two would spoil.
const Case kCases[] = {
    {"Utf8", Charset::Utf8, QStringLiteral("PIX 😀 Ω"), QStringLiteral("Pago ✓ 😀, conferido")},
    {"Win1252", Charset::Win1252, QStringLiteral("Crédito € “ok”"), QStringLiteral("Ação ‰ Œ, conferido")},
};

// GoogleTest finds this by the argument's type and prints the name instead of the bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// isql-fb, with the entry's texts in a UTF-8 script.
void storeByAnotherProgram(const testsupport::TempDatabase& db, const Case& c) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // -ch sets the character set of the attachment, whatever that of the database is. With -bail
    // the first error ends isql with a code other than 0, which the last check sees.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.path()});
    ASSERT_TRUE(isql.waitForStarted());
    // The texts go straight into SQL literals, so a case with an apostrophe would need it doubled.
    // The COMMIT makes the row visible to the module's own connection.
    isql.write(
        QStringLiteral(
            "INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA, OBS) "
            "VALUES (CURRENT_DATE, '0000', '1', '%1', 10, 'C', 'NÃO', '0001', '12345-6', '%2');\nCOMMIT;\n")
            .arg(c.history, c.note)
            .toUtf8());
    // The end of its input is what makes isql finish; without it the wait below would run into its
    // limit.
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString();
}

class OtherProgramsTexts : public ::testing::TestWithParam<Case> {};

// Stores one entry through isql, opens the module on that database, then looks for the history in
// the combo box and for both texts in the list's query.
TEST_P(OtherProgramsTexts, StartUpAndTheListShowThemWhole) {
    const Case& c = GetParam();
    // Declared before the window's host and the dialogs, so the database outlives all that uses
    // it.
    const testsupport::TempDatabase db(c.charset);
    storeByAnotherProgram(db, c);
    testsupport::ScriptedDialogs dialogs;
    QWidget host;
    QPointer<browser::TFormPrincipal> window = module::openModuleWindow(
        {QStringLiteral("Extratos"), &host, 1, db.path(), QStringLiteral("SYSDBA"), QString()});
    // The histories come in the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().join(u'|').toStdString();
    // The match is exact and respects case, so a replaced or missing character gives -1.
    EXPECT_NE(
        control<QComboBox>(*window, "CAgrupamento")->findText(c.history, Qt::MatchExactly | Qt::MatchCaseSensitive),
        -1);
    // Fatal, because the field checks below need a row to read.
    ASSERT_EQ(control<browser::StatementModel>(*window, "DS_Extratos")->rowCount(), 1);
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("HISTORICO")).asString(), c.history);
    EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("OBS")).asString(), c.note);
    // The window goes before its host, the dialogs and the database, which leave scope after this
    // line.
    delete window.data();
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, OtherProgramsTexts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
