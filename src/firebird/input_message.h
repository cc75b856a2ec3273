// The input message of a prepared statement: the types of the bound values set over the
// statement's own input metadata, rebuilt only when that layout changes.
#pragma once

#include "firebird/client.h"

#include <QVariant>
#include <vector>

namespace fb::client {

class InputMessage {
public:
    // Whether setParam accepts this value (a null QVariant binds NULL).
    static bool supports(const QVariant& value);

    // The statement's input metadata, as described at prepare.
    void reset(Firebird::IMessageMetadata* described);
    // Fills the message with one value per marker (null for NULL); rebuilds the metadata when
    // the types differ from the previous call.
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
        unsigned textLength = 0;  // declared length when the marker is a text
    };
    Slot slotFor(const QVariant* value, const Described& described, QByteArray& text) const;
    void rebuild(const std::vector<Slot>& layout);

    Ref<Firebird::IMessageMetadata> described_;
    std::vector<Described> markers_;
    std::vector<Slot> layout_;
    Ref<Firebird::IMessageMetadata> built_;
    std::vector<unsigned> offsets_;
    std::vector<unsigned> nullOffsets_;
    std::vector<unsigned char> buffer_;
};

}  // namespace fb::client
