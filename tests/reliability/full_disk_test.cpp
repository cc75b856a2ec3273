// An import into a database whose disk fills up: the clerk is told the disk is full, not that the
// file could not be opened, and to import the same file again once there is room.
#include "bank_file.h"
#include "qstring_printer.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "small_file_system.h"
#include "temp_database.h"

#include "browser/main_window.h"
#include "window_controls.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using testsupport::control;

namespace reliability {
namespace {

TEST(FullDisk, AnImportSaysTheDatabasesDiskIsFullAndToImportTheSameFileAgain) {
    SmallFileSystem disk(8 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << disk.error().toStdString();
    std::optional<testsupport::TempDatabase> db;
    {
        // The database's temporary folder, and so its file, on the small disk.
        const testsupport::ScopedEnv temporary("TMPDIR", QFile::encodeName(disk.path(QString())));
        db.emplace();
    }
    ASSERT_TRUE(db->path().startsWith(disk.path(QString())));
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString path = testsupport::writeBankFile(files.filePath(QStringLiteral("extrato.bbt")),
                                                    testsupport::numberedLines(20000, testsupport::kBankLineDay));
    testsupport::ScriptedDialogs dialogs;
    {
        browser::TFormPrincipal window;
        window.openDatabase(db->connectionString(), QStringLiteral("SYSDBA"), QString());
        disk.fill();
        dialogs.answerOpenFile(path);
        control<QPushButton>(window, "BtImportar")->click();
    }

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QStringList lines = dialogs.messages[0].text.section(QStringLiteral("\n\n"), 0, 0).split(u'\n');
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("Linha "))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(
        lines.value(0).endsWith(QStringLiteral(" de extrato.bbt: O disco do banco de dados está cheio: nada mais "
                                               "pode ser gravado até que o administrador do sistema libere espaço.")))
        << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("Não foi possível abrir")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("importar o arquivo de novo grava só o que falta.")))
        << lines.last().toStdString();
}

}  // namespace
}  // namespace reliability
