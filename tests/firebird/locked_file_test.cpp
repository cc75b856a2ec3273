// A database file that another program holds open: the engine's refusal still reaches the caller
// after the connection's short wait for a lock that is being released.
#include "firebird/database.h"
#include "firebird/error.h"
#include "temp_database.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(LockedFile, AFileHeldExclusivelyByAnotherProgramIsRefusedAndFreeAgainOnceReleased) {
    testsupport::TempDatabase temp;
    // The engine of another program in its default mode holds the file with an exclusive flock.
    const int holder = ::open(QFile::encodeName(temp.path()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    fb::Database database;
    try {
        temp.connect(database);
        FAIL() << "connected to a file another program holds";
    } catch (const fb::Error& error) {
        EXPECT_TRUE(error.hasCode(isc_already_opened)) << error.what();
    }
    EXPECT_FALSE(database.connected());

    ::close(holder);
    temp.connect(database);
    EXPECT_TRUE(database.connected());
}

}  // namespace
