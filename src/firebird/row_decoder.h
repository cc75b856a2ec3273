// The output message of a prepared statement: its column names and the decoding of one fetched
// row into QVariant values.
#pragma once

#include "firebird/client.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fb::client {

class RowDecoder {
public:
    // Throws fb::Error for a column type this layer does not read.
    explicit RowDecoder(Firebird::IMessageMetadata* metadata);

    Firebird::IMessageMetadata* metadata() const { return metadata_.get(); }
    unsigned char* buffer() { return buffer_.data(); }
    int columnCount() const { return int(columns_.size()); }
    const QStringList& names() const { return names_; }
    int indexOf(const QString& name) const { return byName_.value(name.toUpper(), -1); }

    // The values of the row in buffer(), appended to `row`; text blobs are read through the
    // transaction that fetched the row.
    void decode(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                std::vector<QVariant>& row);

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
    QVariant value(const Column& column, Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) const;

    Ref<Firebird::IMessageMetadata> metadata_;
    std::vector<Column> columns_;
    QStringList names_;
    QHash<QString, int> byName_;
    std::vector<unsigned char> buffer_;
};

}  // namespace fb::client
