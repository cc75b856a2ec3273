// The input message of a prepared statement: the types of the bound values set over the
// statement's own input metadata, rebuilt only when that layout changes. A text that its
// parameter or the attachment cannot hold is refused before anything is sent.
#pragma once

#include "firebird/client_p.h"
#include "firebird/text_codec.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace fb::client {

class InputMessage {
public:
    // Whether setParam accepts this value (a null QVariant binds NULL).
    static bool supports(const QVariant& value);

    // The statement's input metadata, as described at prepare (in the attachment's character
    // set), and the parameter name of each marker, for messages.
    void reset(Firebird::IMessageMetadata* described, const QStringList& names, const TextCodec& codec);
    // Fills the message with one value per marker (null for NULL); rebuilds the metadata when
    // the types differ from the previous call. Throws fb::RefusedValue, before writing anything,
    // for a text longer than its parameter or with characters the attachment cannot hold.
    void fill(const std::vector<const QVariant*>& values);

    Firebird::IMessageMetadata* metadata() const { return built_ ? built_.get() : described_.get(); }
    unsigned char* buffer() { return buffer_.data(); }

private:
    struct Slot {
        unsigned type = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        int scale = 0;
        int subType = 0;
        bool operator==(const Slot&) const = default;
    };
    struct Described {
        Slot slot;
        unsigned textLength = 0;  // declared length in bytes when the marker is a text
        unsigned maxCharacters = 0;
        QString name;
    };
    QByteArray checkedText(const QString& text, const Described& described) const;
    Slot slotFor(const QVariant* value, const Described& described, QByteArray& text) const;
    void rebuild(const std::vector<Slot>& layout);

    TextCodec codec_;
    Ref<Firebird::IMessageMetadata> described_;
    std::vector<Described> markers_;
    std::vector<Slot> layout_;
    Ref<Firebird::IMessageMetadata> built_;
    std::vector<unsigned> offsets_;
    std::vector<unsigned> nullOffsets_;
    std::vector<unsigned char> buffer_;
};

}  // namespace fb::client
