// The error log's folder is read-only or its disk is full: the user still sees the message, the
// module goes on, and what the log held stays. The log lives beside the running program, so the
// program runs from a copy placed on a small file system of the test's own.
#include "scripted_dialogs.h"
#include "small_file_system.h"

#include "browser/main_window.h"
#include "platform/application.h"
#include "window_controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::control;

namespace reliability {
namespace {

constexpr qint64 kPage = SmallFileSystem::kPage;
const QString kMissingFile = QStringLiteral("/nonexistent/extrato.bbt");

// Run by the tests below from the copy of this program; not on its own.
TEST(DISABLED_LogFolderChild, AFailedImportIsShown) {
    testsupport::ScriptedDialogs dialogs;
    browser::TFormPrincipal window;
    dialogs.answerOpenFile(kMissingFile);
    control<QPushButton>(window, "BtImportar")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Não foi possível abrir o arquivo \"%1\": o arquivo não existe.\n\n"
                             "Para mais informações fale com o Administrador do Sistema")
                  .arg(kMissingFile));
}

enum class Space { Free, ReadOnly, Full };

struct LogFault {
    const char* name;
    Space space;
    qint64 existingLog;  // bytes already in the log; 0: no log yet
};

void PrintTo(const LogFault& fault, std::ostream* out) { *out << fault.name; }

class LogFaults : public ::testing::TestWithParam<LogFault> {};

TEST_P(LogFaults, TheMessageIsShownAndTheLogKeepsWhatItHeld) {
    const LogFault& fault = GetParam();
    const QString self = platform::exeName();
    const qint64 programPages = (QFileInfo(self).size() + kPage - 1) / kPage;
    SmallFileSystem disk((programPages + 4) * kPage);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << disk.error().toStdString();

    const QString program = disk.path(QStringLiteral("extratos-child"));
    ASSERT_TRUE(QFile::copy(self, program));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString log = disk.path(QStringLiteral("ZVKError.log"));
    // Earlier records; on the full disk their last page has room for part of one more.
    const QByteArray before = fault.existingLog > 0
                                  ? QByteArray(62, '=') + "\r\n\r\n" + QByteArray(fault.existingLog - 66, 'r')
                                  : QByteArray();
    if (fault.existingLog > 0) {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    if (fault.space == Space::ReadOnly) {
        ASSERT_TRUE(disk.makeReadOnly());
    }
    if (fault.space == Space::Full) disk.fill();

    QString output;
    EXPECT_TRUE(run(
        program,
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DISABLED_LogFolderChild.*")},
        &output))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    QFile written(log);
    if (fault.space == Space::Free) {
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.startsWith(QByteArray(62, '=')));
        EXPECT_TRUE(text.contains("Tipo de Erro.........: AppError\r\n")) << text.toStdString();
    } else if (fault.existingLog == 0) {
        EXPECT_TRUE(!written.exists() || written.size() == 0) << written.size();
    } else {
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray after = written.readAll();
        EXPECT_TRUE(after.startsWith(before));
        // Read-only: untouched. Full: the record begun in the room left, and cut there.
        EXPECT_EQ(after.size(), fault.space == Space::ReadOnly ? before.size() : kPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, LogFaults,
                         ::testing::Values(LogFault{"WritableFolder", Space::Free, 0},
                                           LogFault{"ReadOnlyFolder", Space::ReadOnly, 0},
                                           LogFault{"ReadOnlyFolderWithALog", Space::ReadOnly, 500},
                                           LogFault{"FullDisk", Space::Full, 0},
                                           LogFault{"FullDiskWithRoomForPartOfARecord", Space::Full, kPage - 120}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace reliability
