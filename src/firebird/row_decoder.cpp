// Packing of fetched rows and decoding of the server's column types; texts come in the
// attachment's character set.
#include "firebird/row_decoder_p.h"

#include "firebird/sql_codec_p.h"

#include <cmath>
#include <cstring>

namespace fb::client {
namespace {

// Turns a fetched row from the server's fixed message layout into a compact packed form, and
// packed bytes back into QVariants. The constructor reads each column's layout from the metadata
// and sizes the message buffer, which has to hold a fetched row before pack() runs. Packing
// appends to the caller's vector, so several rows can lie one behind another. Both decode()
// overloads walk a packed row from the left, because a value's position depends on the nulls and
// VARCHAR lengths before it. pack(), packedSize() and value() therefore share one layout and must
// change together.
template <class T>
T get(const unsigned char* at) {
    // Packed values follow each other without padding, so a number may start at any address;
    // copying avoids a misaligned read.
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// OCTETS stay bytes; any other text is in the attachment's character set.
QVariant text(const char* data, qsizetype size, unsigned charSet, const TextCodec& codec) {
    if (charSet == charset::kOctets) return QByteArray(data, size);
    return codec.decode(data, size);
}

// A negative scale counts the decimals: 12345 with scale -2 becomes 12345 / 10^2 = 123.45. With a
// scale of zero or more the integer is returned unchanged.
QVariant scaled(ISC_INT64 value, int scale) {
    if (scale >= 0) return qint64(value);
    return double(value) / std::pow(10.0, -scale);
}

QVariant readBlob(ISC_QUAD id, int subType, unsigned charSet, const TextCodec& codec, Firebird::IAttachment* attachment,
                  Firebird::ITransaction* transaction) {
    Status status;
    Ref<Firebird::IBlob> blob(attachment->openBlob(&status, transaction, &id, 0, nullptr));
    QByteArray bytes;
    char segment[32768];
    // RESULT_SEGMENT means the segment was longer than the buffer and its rest comes with the next
    // call: 40000 bytes arrive as 32768 and then 7232. Decoding waits until the pieces are joined,
    // since a multi-byte character may be split between two.
    for (;;) {
        unsigned length = 0;
        const int result = blob->getSegment(&status, sizeof segment, segment, &length);
        if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT) break;
        bytes.append(segment, length);
    }
    blob->close(&status);
    // A successful close has already freed the interface, so the reference gives it up instead of
    // releasing it again.
    blob.release();
    if (subType == isc_blob_text) return text(bytes.constData(), bytes.size(), charSet, codec);
    return bytes;
}

// Keep this list in step with value(): a type accepted here without a case there would fall into
// its default and read as null.
bool supported(unsigned type) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_BOOLEAN:
    case SQL_BLOB:
    case SQL_NULL:
        return true;
    default:
        return false;
    }
}

}  // namespace

RowDecoder::RowDecoder(Firebird::IMessageMetadata* metadata, const TextCodec& codec)
    : codec_(codec), metadata_(metadata) {
    Status status;
    const unsigned count = metadata->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        // The lowest bit of the server's type code only says that the column is nullable; clearing
        // it lets 497 and 496 both compare equal to SQL_LONG.
        const Column column{metadata->getType(&status, i) & ~1u, metadata->getSubType(&status, i),
                            metadata->getLength(&status, i),     metadata->getScale(&status, i),
                            metadata->getCharSet(&status, i),    metadata->getOffset(&status, i),
                            metadata->getNullOffset(&status, i)};
        const char* alias = metadata->getAlias(&status, i);
        // Decoded before the type check so that the error can name the column.
        const QString name = codec.decode(alias, qsizetype(qstrlen(alias)));
        if (!supported(column.type)) throw Error(Fault::UnsupportedColumnType, {QString::number(column.type), name});
        columns_.push_back(column);
        hasBlobs_ = hasBlobs_ || column.type == SQL_BLOB;
        names_ << name;
        // Of two equal names the first one is found, as a scan from the left would find it.
        if (!byName_.contains(name.toUpper())) byName_.insert(name.toUpper(), int(i));
    }
    buffer_.assign(metadata->getMessageLength(&status), 0);
}

// A packed row: a bit per column, set where the value is not null, then each value that is not
// null. A VARCHAR keeps only its used bytes behind a length of one byte where its declared
// length fits in one, else two; the other types keep the message's bytes.
void RowDecoder::pack(std::vector<unsigned char>& packed) const {
    // An index, not a pointer, because the inserts below may move the vector's storage.
    const size_t flags = packed.size();
    packed.resize(flags + nullFlagBytes(), 0);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        // A null takes neither a bit nor any value bytes, so readers must test present() before
        // they advance.
        if (get<short>(buffer_.data() + column.nullOffset) != 0) continue;
        // Column 10 sets bit 2 of the second flag byte: 10 / 8 = 1 and 10 % 8 = 2.
        packed[flags + i / 8] |= (unsigned char)(1u << (i % 8));
        const unsigned char* at = buffer_.data() + column.offset;
        if (column.type != SQL_VARYING) {
            packed.insert(packed.end(), at, at + column.length);
            continue;
        }
        const ISC_USHORT length = get<ISC_USHORT>(at);
        if (shortVarying(column)) {
            packed.push_back((unsigned char)length);
        } else {
            // Low byte first, as varyingLength() reads it: 300 is stored as 0x2C, 0x01.
            packed.push_back((unsigned char)(length & 0xFF));
            packed.push_back((unsigned char)(length >> 8));
        }
        packed.insert(packed.end(), at + sizeof(ISC_USHORT), at + sizeof(ISC_USHORT) + length);
    }
}

std::unique_ptr<QVariant[]> RowDecoder::decode(const unsigned char* row, Firebird::IAttachment* attachment,
                                               Firebird::ITransaction* transaction) const {
    auto values = std::make_unique<QVariant[]>(columns_.size());
    const unsigned char* at = row + nullFlagBytes();
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A null column keeps its default-constructed, invalid QVariant, and the position stays
        // where it is.
        if (!present(row, i)) continue;
        values[i] = value(columns_[i], at, attachment, transaction);
        at += packedSize(columns_[i], at);
    }
    return values;
}

// Steps over the present values before `column` by size alone, so blobs among them are not opened.
// The index must lie within the columns; it is not checked here.
QVariant RowDecoder::decode(const unsigned char* row, int column, Firebird::IAttachment* attachment,
                            Firebird::ITransaction* transaction) const {
    const unsigned char* at = row + nullFlagBytes();
    for (size_t i = 0; i < size_t(column); ++i)
        if (present(row, i)) at += packedSize(columns_[i], at);
    if (!present(row, size_t(column))) return {};
    return value(columns_[size_t(column)], at, attachment, transaction);
}

// Rounds up to whole bytes: 8 columns need one, 9 need two.
size_t RowDecoder::nullFlagBytes() const { return (columns_.size() + 7) / 8; }

bool RowDecoder::present(const unsigned char* row, size_t column) { return (row[column / 8] >> (column % 8)) & 1u; }

// Decided by the declared length, not the used one, so a reader knows the width of the prefix from
// the column alone: 255 gives one byte, 256 gives two.
bool RowDecoder::shortVarying(const Column& column) { return column.length <= 0xFF; }

ISC_USHORT RowDecoder::varyingLength(const Column& column, const unsigned char* value) {
    return shortVarying(column) ? value[0] : ISC_USHORT(value[0] | (value[1] << 8));
}

// Includes the length prefix: a VARCHAR declared with 20 bytes and using 3 takes 1 + 3 = 4, while
// a CHAR of 20 bytes takes 20.
size_t RowDecoder::packedSize(const Column& column, const unsigned char* value) {
    if (column.type != SQL_VARYING) return column.length;
    return (shortVarying(column) ? 1 : 2) + varyingLength(column, value);
}

QVariant RowDecoder::value(const Column& column, const unsigned char* at, Firebird::IAttachment* attachment,
                           Firebird::ITransaction* transaction) const {
    switch (column.type) {
    case SQL_TEXT:
        // A CHAR is decoded at its full declared length, trailing padding included.
        return text(reinterpret_cast<const char*>(at), column.length, column.charSet, codec_);
    case SQL_VARYING:
        return text(reinterpret_cast<const char*>(at) + (shortVarying(column) ? 1 : 2), varyingLength(column, at),
                    column.charSet, codec_);
    case SQL_SHORT:
        return scaled(get<ISC_SHORT>(at), column.scale);
    case SQL_LONG:
        return scaled(get<ISC_LONG>(at), column.scale);
    case SQL_INT64:
        return scaled(get<ISC_INT64>(at), column.scale);
    case SQL_FLOAT:
        return double(get<float>(at));
    case SQL_DOUBLE:
        return get<double>(at);
    case SQL_TYPE_DATE:
        return decodeDate(get<ISC_DATE>(at));
    case SQL_TYPE_TIME:
        return decodeTime(get<ISC_TIME>(at));
    case SQL_TIMESTAMP:
        return decodeTimestamp(get<ISC_TIMESTAMP>(at));
    case SQL_BOOLEAN:
        return bool(get<FB_BOOLEAN>(at));
    case SQL_BLOB:
        // The packed row holds only the blob's id; its content is fetched from the server here.
        return readBlob(get<ISC_QUAD>(at), column.subType, column.charSet, codec_, attachment, transaction);
    default:  // SQL_NULL: the value of an untyped NULL
        return {};
    }
}

}  // namespace fb::client
