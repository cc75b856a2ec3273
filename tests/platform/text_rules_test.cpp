// The text rules every reader shares: which code page a text is in, the blanks the database
// ignores, and a value quoted in a message.
#include "platform/text_encoding.h"
#include "platform/text_values.h"

#include <gtest/gtest.h>

namespace {

using platform::TextEncoding;

// Feeds raw bytes and short strings to the text helpers and compares the exact results.
// decideEncoding and decodeText judge a whole byte array, while an EncodingScan gathers its
// verdict over successive add calls. The constants here are joined in different orders to build
// marked, valid and mixed input.
const QByteArray kMark("\xEF\xBB\xBF");
const QByteArray kUtf8 = QStringLiteral("Função").toUtf8();
// Not valid UTF-8: 0xE7 announces a three-byte sequence, but 0xE3 cannot continue one.
const QByteArray kW1252("Fun\xE7\xE3o");

TEST(TextEncoding, TheWholeTextDecides) {
    // UTF-8 needs proof: plain ASCII counts as Windows-1252, and a single invalid sequence
    // outweighs both a mark and valid characters before it.
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"ASCII", "TARIFA", TextEncoding::Windows1252},
        {"UTF-8", "x " + kUtf8, TextEncoding::Utf8},
        {"a byte-order mark alone", kMark + "x", TextEncoding::Utf8},
        {"a byte-order mark before Windows-1252 bytes", kMark + kW1252, TextEncoding::Windows1252},
        {"UTF-8, then one invalid byte", kUtf8 + kUtf8 + kW1252, TextEncoding::Windows1252},
        {"overlong encoding", "\xC0\xAF", TextEncoding::Windows1252},
        {"encoded surrogate", "\xED\xA0\x80", TextEncoding::Windows1252},
        {"a sequence unfinished at the end", "x\xC3", TextEncoding::Windows1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::decideEncoding(c.bytes), c.encoding);
    }
    EXPECT_EQ(platform::decodeText(kMark + kUtf8), QStringLiteral("Função"));
    // When the bytes after the mark are not UTF-8, the mark is ordinary text and its three bytes
    // stay as three characters.
    EXPECT_EQ(platform::decodeText(kMark + kW1252), QStringLiteral("ï»¿Função"));
    EXPECT_EQ(platform::decodeText(kW1252), QStringLiteral("Função"));
}

// A character split between two pieces is still one character; the pieces of a valid text in
// any cut give the same answer as the text whole.
TEST(TextEncoding, PiecesMayCutACharacter) {
    const QByteArray text = "a " + kUtf8 + " b " + QStringLiteral("😀").toUtf8();
    // The cut runs from 0 to the full 17 bytes, so an empty first or last piece is covered too.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A scan remembers an unfinished character between calls, so each cut needs a new one.
        platform::EncodingScan scan;
        scan.add(QByteArrayView(text).first(cut));
        scan.add(QByteArrayView(text).sliced(cut));
        EXPECT_EQ(scan.encoding(), TextEncoding::Utf8);
    }
    platform::EncodingScan cutShort;
    // Drops the last of the emoji's four bytes, leaving a character that no later piece completes.
    cutShort.add(text.first(text.size() - 1));
    EXPECT_EQ(cutShort.encoding(), TextEncoding::Windows1252);
    // An ASCII piece between the two halves breaks the character.
    platform::EncodingScan broken;
    // 0xC3 and 0xA7 side by side would be "ç"; a scan that passed over ASCII pieces unchecked
    // would wrongly join them.
    for (const char* piece : {"x\xC3", "\n", "\xA7"}) broken.add(piece);
    EXPECT_EQ(broken.encoding(), TextEncoding::Windows1252);
}

TEST(TextEncoding, ByteOrderMarks) {
    using platform::ByteOrderMark;
    EXPECT_EQ(platform::byteOrderMarkOf(kMark + "x"), ByteOrderMark::Utf8);
    // The length is explicit because the literal holds a zero byte, where a view made from the
    // literal alone would end.
    EXPECT_EQ(platform::byteOrderMarkOf(QByteArrayView("\xFF\xFE<\0", 4)), ByteOrderMark::Utf16LittleEndian);
    EXPECT_EQ(platform::byteOrderMarkOf(QByteArrayView("\xFE\xFF\0<", 4)), ByteOrderMark::Utf16BigEndian);
    EXPECT_EQ(platform::byteOrderMarkOf("\xEF\xBB"), ByteOrderMark::None);
    // Of two marks in a row just the first goes; the second is content.
    QByteArray bytes = kMark + kMark + "x";
    EXPECT_TRUE(platform::dropByteOrderMark(bytes));
    EXPECT_EQ(bytes, kMark + "x");
    QByteArray plain("x");
    EXPECT_FALSE(platform::dropByteOrderMark(plain));
}

TEST(TextValues, TrailingBlanksOnly) {
    EXPECT_EQ(platform::withoutTrailingBlanks(QStringLiteral(" TARIFA  ")), QStringLiteral(" TARIFA"));
    // Blank means the space character here: a tab at the end stays.
    EXPECT_EQ(platform::withoutTrailingBlanks(QStringLiteral("TARIFA\t")), QStringLiteral("TARIFA\t"));
    EXPECT_EQ(platform::withoutTrailingBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(platform::withoutTrailingBlanks(QStringView(u"DOC ")), QStringView(u"DOC"));
}

TEST(TextValues, AQuotedValueShowsAtMostSixtyCharacters) {
    // The limit counts UTF-16 units, the ellipsis included: 61 become 59 plus "…". With 58 digits
    // and two emoji (62 units), a cut at 59 would split a surrogate pair, so it falls back to 58.
    const struct {
        const char* name;
        QString value;
        QString quoted;
    } cases[] = {
        {"short", QStringLiteral("abc"), QStringLiteral("\"abc\"")},
        {"60 characters stay whole", QString(60, u'1'), '"' + QString(60, u'1') + '"'},
        {"61 are cut", QString(61, u'1'), '"' + QString(59, u'1') + "…\""},
        {"a character outside the basic plane is not cut", QString(58, u'1') + QStringLiteral("😀😀"),
         '"' + QString(58, u'1') + "…\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::quotedValue(c.value), c.quoted);
    }
}

}  // namespace
