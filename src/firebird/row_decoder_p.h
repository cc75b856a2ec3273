// The output message of a prepared statement: its column names, the packing of a fetched row
// into compact bytes, and the decoding of a packed row into QVariant values.
#pragma once

#include "firebird/client_p.h"
#include "firebird/text_codec.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace fb::client {

class RowDecoder {
public:
    // Throws fb::Error for a column type this layer does not read.
    // Texts come in the attachment's character set, `codec`.
    RowDecoder(Firebird::IMessageMetadata* metadata, const TextCodec& codec);

    Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }
    unsigned char* buffer() { return buffer_.data(); }
    int columnCount() const { return int(columns_.size()); }
    const QStringList& names() const { return names_; }
    int indexOf(const QString& name) const { return byName_.value(name.toUpper(), -1); }

    bool hasBlobs() const { return hasBlobs_; }

    // Appends the row in buffer() to `packed`: a null bit per column, then the values, a VARCHAR
    // without its unused bytes: a fraction of the message, and no allocation per value until one
    // is read.
    void pack(std::vector<unsigned char>& packed) const;
    // The values of a packed row. Text blobs are read through the attachment and transaction
    // that fetched the row, so a row with blobs is to be decoded right after its fetch.
    std::unique_ptr<QVariant[]> decode(const unsigned char* row, Firebird::IAttachment* attachment,
                                       Firebird::ITransaction* transaction) const;
    // One value of a packed row, the others skipped.
    QVariant decode(const unsigned char* row, int column, Firebird::IAttachment* attachment,
                    Firebird::ITransaction* transaction) const;

private:
    struct Column {
        unsigned type;
        int subType;
        unsigned length;
        int scale;
        unsigned charSet;
        unsigned offset;
        unsigned nullOffset;
    };
    size_t nullFlagBytes() const;
    static bool present(const unsigned char* row, size_t column);
    // A VARCHAR whose declared length fits in one byte keeps its length in one.
    static bool shortVarying(const Column& column);
    static ISC_USHORT varyingLength(const Column& column, const unsigned char* value);
    // The bytes a packed value takes.
    static size_t packedSize(const Column& column, const unsigned char* value);
    // `at` is a packed value.
    QVariant value(const Column& column, const unsigned char* at, Firebird::IAttachment* attachment,
                   Firebird::ITransaction* transaction) const;

    TextCodec codec_;
    Ref<Firebird::IMessageMetadata> metadata_;
    std::vector<Column> columns_;
    QStringList names_;
    QHash<QString, int> byName_;
    std::vector<unsigned char> buffer_;
    bool hasBlobs_ = false;
};

}  // namespace fb::client
