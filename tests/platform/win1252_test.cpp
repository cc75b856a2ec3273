// Windows-1252 is not Latin-1: 0x80-0x9F carry the euro sign, curly quotes and dashes.
#include "platform/win1252.h"

#include <gtest/gtest.h>

namespace {

// Converts bytes to text and back, checking the range where the code page leaves Latin-1. Byte
// 0x81 has no character there and becomes U+0081, which lets the round trip return it.
TEST(Win1252, DecodesTheBytesThatDifferFromLatin1) {
    const QByteArray bytes("\x80\x93\x94\x96\x8A\x9F\x81", 7);
    EXPECT_EQ(platform::fromWin1252(bytes), QString::fromUtf8("€“”–ŠŸ\u0081"));
}

TEST(Win1252, RoundTripsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    EXPECT_EQ(platform::toWin1252(platform::fromWin1252(all)), all);
}

TEST(Win1252, EncodesPortugueseTextAndReplacesWhatItLacks) {
    // The literal is split because "a" is a hex digit and would join the \xE7 escape.
    EXPECT_EQ(platform::toWin1252(QString::fromUtf8("NÃO Função Cobrança")), QByteArray("N\xC3O Fun\xE7\xE3o Cobran\xE7"
                                                                                        "a"));
    EXPECT_EQ(platform::toWin1252(QString::fromUtf8("€ ✓")), QByteArray("\x80 ?"));
}

}  // namespace
