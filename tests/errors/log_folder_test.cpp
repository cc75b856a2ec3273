// Which folder the error log goes to: beside the program where it can be written, else the
// user's data folder.
#include "errors/error_log.h"

#include "qstring_printer.h"
#include "scoped_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The second choice in the test of the folder choice, where it is only compared as text; the tests
// do not create it.
const QString kData = QStringLiteral("/home/caixa/.local/share/extratos");

// False also when the program cannot be started or is still running after 30 seconds, so a missing
// mount command counts as a failure.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A folder no write reaches: a read-only mount for root (permission bits do not stop root),
// read-only permissions for anyone else.
class ReadOnlyFolder {
public:
    // A failure at any step leaves ready_ false instead of raising, so callers must ask ready()
    // before relying on path().
    ReadOnlyFolder() {
        if (!dir_.isValid()) return;
        if (::geteuid() == 0) {
            // The empty read-only file system is mounted over the temporary folder, so path()
            // stays the same in both ways of making it.
            mounted_ =
                run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("ro,size=4k"), QStringLiteral("tmpfs"), dir_.path()});
            ready_ = mounted_;
        } else {
            // Read and execute rights stay, so the folder can still be entered and listed; only
            // writing is taken away.
            ready_ = QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    // This body runs before dir_ is destroyed and its folder deleted. The mount has to be gone by
    // then, because a mount point cannot be removed; otherwise the owner's write right is given
    // back.
    ~ReadOnlyFolder() {
        if (mounted_) run(QStringLiteral("umount"), {dir_.path()});
        else
            QFile::setPermissions(dir_.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ready() const { return ready_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool ready_ = false;
};

// The program's folder is chosen only in the first row. The others cover a folder that is
// read-only, another user's, a system one, missing, not a folder or unknown. Being able to write
// is not enough: root can write to /usr/bin and still gets the data folder.
TEST(LogFolder, BesideTheProgramOnlyWhereThatFolderCanBeWritten) {
    QTemporaryDir writable, foreign;
    ASSERT_TRUE(writable.isValid() && foreign.isValid());
    // Root may give a folder away; anyone else finds one that is not his in /tmp.
    const QString othersFolder =
        ::geteuid() == 0 && ::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) == 0
            ? foreign.path()
            : QStringLiteral("/tmp");
    // For a user other than root the row on another user's folder means something only if /tmp
    // really belongs to someone else.
    ASSERT_TRUE(::geteuid() == 0 || QFileInfo(othersFolder).ownerId() != ::geteuid());
    // The link's name lies in a writable folder but leads to /usr/bin, so judging the path by its
    // text or its parent would choose wrongly.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin"), QDir(writable.path()).filePath(QStringLiteral("bin"))));
    ReadOnlyFolder readOnly;
    // Mounting can be refused even to root, as in a container, so this skips the test instead of
    // failing it.
    if (!readOnly.ready()) GTEST_SKIP() << "cannot make a read-only folder here";
    QFile plainFile(QDir(writable.path()).filePath(QStringLiteral("arquivo")));
    // Opening for writing creates the file that serves as the row where the path is not a folder.
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));

    const struct {
        const char* name;
        QString programFolder;
        QString expected;
    } cases[] = {
        {"writable folder", writable.path(), writable.path()},
        {"read-only folder, as /usr/bin for a clerk", readOnly.path(), kData},
        {"a folder of another user", othersFolder, kData},
        {"/usr/bin, also for root", QStringLiteral("/usr/bin"), kData},
        {"/usr/local/bin", QStringLiteral("/usr/local/bin"), kData},
        {"/opt", QStringLiteral("/opt"), kData},
        {"a link to /usr/bin", QDir(writable.path()).filePath(QStringLiteral("bin")), kData},
        {"missing folder", QDir(writable.path()).filePath(QStringLiteral("sumiu")), kData},
        {"a file, not a folder", plainFile.fileName(), kData},
        {"unknown program folder", QString(), kData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errors::chooseErrorLogDirectory(c.programFolder, kData), c.expected) << c.name;
}

TEST(LogFolder, TheUserDataFolderIsMadeWhenTheFirstRecordGoesThere) {
    // The home starts empty and the test makes no folder in it, so the log can be opened at the
    // end only if the calls in between created the folder.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Set before userDataDirectory is asked, since the folder name is expected to be built from
    // this variable.
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString folder = errors::userDataDirectory();
    EXPECT_EQ(folder, QDir(home.path()).filePath(QStringLiteral("extratos")));

    errors::appendErrorRecord(folder, {QDateTime::currentDateTime(), QStringLiteral("falha"),
                                       QStringLiteral("AppError"), QStringLiteral("Extratos"), QString()});

    QFile log(QDir(folder).filePath(QStringLiteral("ZVKError.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Tipo de Erro.........: AppError\r\n"));
}

}  // namespace
