// Texts that look like SQL (quotes, comments, parameter names, a statement of their own) are
// stored and found as plain text by the import, the details dialog, the document search and the
// history filter, and change nothing else.
#include "bank_file.h"
#include "qstring_printer.h"
#include "statement_window.h"

#include "browser/details_dialog.h"
#include "browser/statement_model.h"
#include "firebird/query.h"
#include "window_controls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

using testsupport::bankLine;
using testsupport::writeBankFile;

// The fixture opens the window from kDay to kDay and dates each line of the file the same, so the
// list holds all four entries.
const QDate kDay(2024, 3, 12);
const QString kDone = QStringLiteral("Importação Concluída.");

// A file line cannot hold ';', the note can.
struct Hostile {
    QString documento;  // 17 characters: the search pads shorter ones with zeros
    QString historico;  // at most 30
};
// Documents and histories are distinct: the test filters by one history and expects exactly one
// document back. The second document ends in a space that makes up its 17 characters and has to
// survive as well.
const Hostile kLines[] = {
    {QStringLiteral("O'--/*:XDOCUMENTO"), QStringLiteral("D'Ávila' OR ''='")},
    {QStringLiteral("1' OR '1'='1' -- "), QStringLiteral("/* :XCONTA */ --")},
    {QStringLiteral(":XDATA1 \"x\" ''*/-"), QStringLiteral(":XHISTORICO' || '")},
    {QStringLiteral("?????????????????"), QStringLiteral("TARIFA ?")},
};
// The line break inside is stored as CR LF, which the expected text in the note's test allows for.
const QString kNote = QStringLiteral("';DROP TABLE EXTRATOS;--\n/* :XOBS */ \"'\" ?");

class HostileText : public browsertest::StatementWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        openWindow(kDay, kDay);
        QStringList lines;
        for (const Hostile& line : kLines)
            lines << bankLine({.documento = line.documento, .historico = line.historico, .data = kDay});
        // The answer is queued before the click, because the import asks for its file and finishes
        // inside click().
        dialogs.answerOpenFile(writeBankFile(QDir(files.path()).filePath(QStringLiteral("extrato.bbt")), lines));
        control<QPushButton>(*window, "BtImportar")->click();
        // This message stays in the list, so the tests count from it: 1 means nothing more was
        // shown, and messages[1] is the first one of their own.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        ASSERT_EQ(dialogs.messageHeadlines().at(0), kDone);
    }

    // DOCUMENTO|HISTORICO|LOCALIZADO|OBS of every row, read on a connection of their own.
    QStringList stored() {
        // A separate connection sees committed changes only, so the rows returned are what the
        // window really saved.
        testsupport::Session session(db);
        fb::Query& query = session.query;
        // COALESCE keeps a note that was never written apart from an empty one, which would both
        // read as an empty string.
        query.setSql({QStringLiteral(
            "SELECT DOCUMENTO, HISTORICO, LOCALIZADO, COALESCE(OBS, '<null>') FROM EXTRATOS ORDER BY DOCUMENTO")});
        query.open();
        QStringList rows;
        for (bool more = query.first(); more; more = query.next()) {
            QStringList values;
            for (int column = 0; column < 4; ++column) values << query.value(query.currentRow(), column).toString();
            // The third history contains "||" itself, so a joined row cannot be split back into
            // columns. The tests compare whole rows, their start or their end.
            rows << values.join(u'|');
        }
        return rows;
    }

    QTemporaryDir files;
};

TEST_F(HostileText, ImportedAsTheyAreAndFoundByTheFilterAndTheSearch) {
    QStringList expected;
    for (const Hostile& line : kLines)
        expected << line.documento + u'|' + line.historico + QStringLiteral("|NÃO|<null>");
    // The query orders by DOCUMENTO. The first characters differ and sort as '1', ':', '?', 'O',
    // so the expected rows have to come in that order too.
    expected.sort();
    EXPECT_EQ(stored(), expected);

    for (const Hostile& line : kLines) {
        SCOPED_TRACE(line.historico.toStdString());
        const int item = control<QComboBox>(*window, "CAgrupamento")
                             ->findText(line.historico, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findText gives -1 for a missing text, and item 0 is the one that lifts the filter;
        // neither would test this history.
        ASSERT_GT(item, 0);
        control<QComboBox>(*window, "CAgrupamento")->setCurrentIndex(item);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it.
        emit control<QComboBox>(*window, "CAgrupamento")->activated(item);
        EXPECT_EQ(listDocuments(), QStringList{line.documento});

        control<QComboBox>(*window, "CAgrupamento")->setCurrentIndex(0);
        emit control<QComboBox>(*window, "CAgrupamento")->activated(0);
        // The filter has to be off before the search, or the list would hold just the entry looked
        // for.
        ASSERT_EQ(listDocuments().size(), 4);
        dialogs.answerInput(line.documento);
        control<QToolButton>(*window, "SpeedButton2")->click();
        EXPECT_EQ(control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("DOCUMENTO")).asString(),
                  line.documento);
    }
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(HostileText, TheNoteIsStoredAsTypedAndTouchesOnlyItsEntry) {
    // The document is read from the row moved to, so the test does not depend on the order of the
    // list.
    ASSERT_TRUE(control<fb::Query>(*window, "Qry_Extratos")->moveTo(2));
    const QString documento =
        control<fb::Query>(*window, "Qry_Extratos")->field(QStringLiteral("DOCUMENTO")).asString();
    dialogs.answerModal([](QDialog& dialog) {
        auto& details = dynamic_cast<browser::TFormDetalhes&>(dialog);
        // The mark's three characters are a quote and a comment start, so this column is tried
        // along with the note.
        control<QComboBox>(details, "CLocalizar")->setEditText(QStringLiteral("'--"));
        control<QPlainTextEdit>(details, "MObs")->setPlainText(kNote);
        return int(QDialog::Accepted);
    });
    control<QAction>(*window, "Detalhes1")->trigger();

    EXPECT_EQ(dialogs.messages.size(), 1u);
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 4);
    // The end expected of the edited row: mark, separator, then the note with each LF turned into
    // CR LF.
    const QString edited = QStringLiteral("|'--|") + QString(kNote).replace(u'\n', QStringLiteral("\r\n"));
    for (const QString& row : rows) {
        // The document with its separator picks out the edited row; the other three must still end
        // as the import left them.
        const bool isEdited = row.startsWith(documento + u'|');
        EXPECT_TRUE(row.endsWith(isEdited ? edited : QStringLiteral("|NÃO|<null>"))) << row.toStdString();
    }
}

TEST_F(HostileText, AnAmountThatIsNotANumberIsRefusedBeforeAnyStatement) {
    dialogs.answerInput(QStringLiteral("0) OR (1=1"));
    control<QPushButton>(*window, "Button2")->click();
    // The import's message and the refusal make two.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("Valor inválido \"0) OR (1=1\"")))
        << dialogs.messages[1].text.toStdString();
    EXPECT_EQ(stored().size(), 4);
}

}  // namespace
}  // namespace reliability
