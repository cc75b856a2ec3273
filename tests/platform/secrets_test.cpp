// Wiping a secret overwrites its characters where they lie, so no copy that shares them keeps it.
#include "platform/secrets.h"

#include <gtest/gtest.h>

namespace {

TEST(WipeSecret, OverwritesEveryCopyThatSharesTheTextAndEmptiesIt) {
    // Made at run time: a literal's characters are the program's own and are left alone.
    QString secret = QString::number(0x5ec2e7, 16).repeated(3);
    const QString shared = secret;
    QByteArray bytes = secret.toUtf8();
    const QByteArray sharedBytes = bytes;

    platform::wipeSecret(secret);
    platform::wipeSecret(bytes);

    EXPECT_TRUE(secret.isEmpty());
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(shared, QString(18, QChar(u'\0')));
    EXPECT_EQ(sharedBytes, QByteArray(18, '\0'));
}

TEST(WipeSecret, LeavesATextBuiltIntoTheProgramAlone) {
    QString literal = QStringLiteral("constante");
    const QString copy = literal;
    platform::wipeSecret(literal);
    EXPECT_TRUE(literal.isEmpty());
    EXPECT_EQ(copy, QStringLiteral("constante"));
}

}  // namespace
