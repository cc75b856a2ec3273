// Fuzz target: values of every bound type, texts around the message's 16-bit lengths (32,767,
// 65,535, 65,536 bytes), through the input message into a real embedded database and read back.
// A text its column or the attachment cannot hold must be refused before anything is stored;
// every other value must come back exactly as it was bound.
#include "firebird/client_p.h"
#include "firebird/database.h"
#include "firebird/error.h"
#include "firebird/query.h"
#include "firebird/text_codec.h"
#include "firebird/transaction.h"
#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <optional>

namespace {

using namespace fb::client;

// One database per attachment character set, each with a column of every kind the module binds.
struct Target {
    const char* charSet;
    int longLength;  // characters of LONG_TEXT: the longest VARCHAR of the set
    QTemporaryDir dir;
    fb::Database database;
    fb::Transaction transaction{database};
    fb::Query insert{database, transaction};
    fb::Query select{database, transaction};

    Target(const char* set, int longest) : charSet(set), longLength(longest) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.fdb"));
        Status status;
        Ref<Firebird::IProvider> provider(master()->getDispatcher());
        Owned<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_set_db_charset, set);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        const QByteArray name = QFile::encodeName(path);
        Ref<Firebird::IAttachment> created(provider->createDatabase(
            &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        const QByteArray table = QStringLiteral(
                                     "CREATE TABLE T (ID INTEGER, SHORT_TEXT VARCHAR(30), LONG_TEXT VARCHAR(%1), "
                                     "NOTE BLOB SUB_TYPE TEXT, AMOUNT DOUBLE PRECISION, WHOLE BIGINT, "
                                     "ENTRY_DATE DATE, ENTRY_TIME TIMESTAMP)")
                                     .arg(longest)
                                     .toLatin1();
        Ref<Firebird::ITransaction> ddl(created->startTransaction(&status, 0, nullptr));
        created->execute(&status, ddl.get(), 0, table.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        ddl->commit(&status);
        ddl.release();
        created->detach(&status);
        created.release();

        database.setDatabaseName(path);
        database.params() = {QStringLiteral("user_name=SYSDBA")};
        database.connect();
        insert.setSql(
            {QStringLiteral("INSERT INTO T (ID, SHORT_TEXT, LONG_TEXT, NOTE, AMOUNT, WHOLE, ENTRY_DATE, ENTRY_TIME)"),
             QStringLiteral(
                 "VALUES (:ID, :SHORT_TEXT, :LONG_TEXT, :NOTE, :AMOUNT, :WHOLE, :ENTRY_DATE, :ENTRY_TIME)")});
        select.setSql({QStringLiteral(
            "SELECT SHORT_TEXT, LONG_TEXT, NOTE, AMOUNT, WHOLE, ENTRY_DATE, ENTRY_TIME FROM T WHERE ID = :ID")});
    }
};

Target& target(bool utf8) {
    static bool once = [] {
        // Local times then have no gaps: a bound moment reads back as it was.
        qputenv("TZ", "UTC");
        tzset();
        return true;
    }();
    (void)once;
    static Target win1252("WIN1252", 32765);
    static Target unicode("UTF8", 8191);
    return utf8 ? unicode : win1252;
}

// Lengths just around the limits of the columns and of the message's 16-bit length.
int textLength(FuzzedDataProvider& input) {
    static const int bases[] = {0, 1, 30, 8191, 16383, 32765, 32767, 65535, 65536, 70000};
    const int base = input.PickValueInArray(bases);
    return std::max(0, base + input.ConsumeIntegralInRange<int>(-3, 3));
}

// A text of `length` UTF-16 units from a short pattern: letters either set holds, ones only UTF8
// holds, and now and then a lone surrogate that neither does.
QString text(FuzzedDataProvider& input) {
    static const char16_t palette[] = {u'a', u'Z', u'0', u' ', u'\'',  u':',   u'ç',  u'ã',  u'€',
                                       u'“', u'Œ', u'Ω', u'✓', 0xD83D, 0xDE00, u'\r', u'\n', u'?'};
    const int length = textLength(input);
    QString pattern;
    for (int i = input.ConsumeIntegralInRange<int>(1, 8); i > 0; --i) pattern += QChar(input.PickValueInArray(palette));
    QString result;
    result.reserve(length);
    while (result.size() < length) result += pattern;
    result.truncate(length);
    return result;
}

// A text as a VARCHAR of `limit` characters stores it: blanks past the width dropped, as the
// server drops them; anything else past it stays, to be refused.
QString asStored(const QString& value, int limit) {
    const qsizetype past = fb::characterCount(value) - limit;
    if (past <= 0 || past > value.size()) return value;
    const QString tail = value.right(past);
    return tail.count(u' ') == tail.size() ? value.chopped(past) : value;
}

// Whether the layer must refuse `value` for a column of `limit` characters.
bool refused(const QString& value, int limit, const fb::TextCodec& codec) {
    return !codec.unrepresentable(value).isEmpty() || fb::characterCount(value) > limit ||
           codec.encode(value).size() > 32765;
}

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Target& t = target(input.ConsumeBool());
    const fb::TextCodec& codec = t.database.codec();
    const auto maybe = [&](auto make) -> QVariant { return input.ConsumeBool() ? QVariant() : QVariant(make()); };

    const QVariant shortText = maybe([&] { return text(input); });
    const QVariant longText = maybe([&] { return text(input); });
    const QVariant note = maybe([&] { return text(input); });
    const QVariant amount = maybe([&] {
        const double value = input.ConsumeFloatingPoint<double>();
        return std::isfinite(value) ? value : 0.0;
    });
    const QVariant whole = maybe([&] { return qint64(input.ConsumeIntegral<int64_t>()); });
    const qint64 firstDay = QDate(1, 1, 1).toJulianDay(), lastDay = QDate(9999, 12, 31).toJulianDay();
    const QVariant day = maybe([&] { return QDate::fromJulianDay(input.ConsumeIntegralInRange(firstDay, lastDay)); });
    const QVariant moment = maybe([&] {
        return QDateTime(QDate::fromJulianDay(input.ConsumeIntegralInRange(firstDay, lastDay)),
                         QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 86399999)));
    });

    const int noteLimit = 32765 / int(codec.maxBytesPerChar());
    const QVariant shortStored = shortText.isNull() ? shortText : QVariant(asStored(shortText.toString(), 30));
    const QVariant longStored = longText.isNull() ? longText : QVariant(asStored(longText.toString(), t.longLength));
    const bool mustRefuse = (!shortText.isNull() && refused(shortStored.toString(), 30, codec)) ||
                            (!longText.isNull() && refused(longStored.toString(), t.longLength, codec)) ||
                            (!note.isNull() && refused(note.toString(), noteLimit, codec));

    t.transaction.start();
    t.insert.setParam(QStringLiteral("ID"), 1);
    t.insert.setParam(QStringLiteral("SHORT_TEXT"), shortText);
    t.insert.setParam(QStringLiteral("LONG_TEXT"), longText);
    t.insert.setParam(QStringLiteral("NOTE"), note);
    t.insert.setParam(QStringLiteral("AMOUNT"), amount);
    t.insert.setParam(QStringLiteral("WHOLE"), whole);
    t.insert.setParam(QStringLiteral("ENTRY_DATE"), day);
    t.insert.setParam(QStringLiteral("ENTRY_TIME"), moment);
    bool wasRefused = false;
    try {
        t.insert.execSql();
    } catch (const fb::RefusedValue&) {
        wasRefused = true;
        FUZZ_CHECK(!t.transaction.active());  // a failed statement ends its transaction
        t.transaction.start();
    }
    FUZZ_CHECK(wasRefused == mustRefuse);

    t.select.setParam(QStringLiteral("ID"), 1);
    t.select.open();
    FUZZ_CHECK(t.select.rowCount() == (wasRefused ? 0 : 1));
    if (!wasRefused) {
        const auto stored = [&](int column) { return t.select.value(0, column); };
        FUZZ_CHECK(stored(0) == shortStored);
        FUZZ_CHECK(stored(1) == longStored);
        FUZZ_CHECK(stored(2) == note);
        FUZZ_CHECK(stored(3).isNull() == amount.isNull());
        FUZZ_CHECK(amount.isNull() || sameDouble(stored(3).toDouble(), amount.toDouble()));
        FUZZ_CHECK(stored(4) == whole);
        FUZZ_CHECK(stored(5) == day);
        FUZZ_CHECK(stored(6).isNull() == moment.isNull());
        FUZZ_CHECK(moment.isNull() || stored(6).toDateTime() == moment.toDateTime());
    }
    t.select.close();
    t.transaction.rollback();  // the table stays empty from one input to the next
    return 0;
}
