// Bound values written into the input buffer; the server converts them to the markers' types.
#include "firebird/input_message_p.h"

#include "firebird/character_sets.h"
#include "firebird/sql_codec_p.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace fb::client {
namespace {

// Values are bound in two passes. fill first asks slotFor for the wire type of each value, which
// also checks and encodes texts, so a refused text throws while the buffer is still untouched. If
// the resulting layout differs from the last one, rebuild derives new metadata, offsets and a new
// buffer from the statement's description. The second pass then writes null flags and data at
// those offsets. reset must come first, since it supplies the markers, the codec and the
// description that the others rely on.
bool isNull(const QVariant* value) {
    if (!value || value->isNull()) return true;
    // An invalid date has no encoding: it stands for "no date". Read in place: every bound date
    // passes here.
    switch (value->typeId()) {
    case QMetaType::QDate:
        return !static_cast<const QDate*>(value->constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value->constData())->isValid();
    default:
        return false;
    }
}

// Types accepted here are sent as SQL_INT64 through the default branches of slotFor and fill.
// Unsigned 64-bit is left out: its upper half does not fit a signed 64-bit value.
bool isInteger(int typeId) {
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::LongLong ||
           typeId == QMetaType::Long || typeId == QMetaType::Short || typeId == QMetaType::UShort;
}

template <class T>
void put(unsigned char* at, T value) {
    // Copied bytewise because the buffer is plain bytes. The number of bytes written is the size
    // of T, so callers name T explicitly to match the slot.
    std::memcpy(at, &value, sizeof value);
}

// The longest VARCHAR a message carries: its 16-bit length must never wrap.
constexpr unsigned kMaxTextBytes = 32765;

// Bytes per character of the sets a parameter may be described in; the others take one.
unsigned bytesPerCharacter(unsigned charSet) {
    switch (charSet) {
    case charset::kUnicodeFss:
        return 3;
    case charset::kUtf8:
    case charset::kGb18030:
        return 4;
    case charset::kSjis:
    case charset::kEucj:
    case charset::kKsc5601:
    case charset::kBig5:
    case charset::kGb2312:
    case charset::kGbk:
    case charset::kCp943c:
        return 2;
    default:
        return 1;
    }
}

// The server stores a text longer than its column when only blanks lie beyond the width, and
// drops them: so does the message, before counting.
QString withoutBlanksPastWidth(const QString& text, qsizetype characters, qsizetype width) {
    // With width 5, "abcde" plus two blanks has an excess of 2 and is cut to "abcde"; "abcdefg"
    // comes back whole, for the caller to refuse as too long. The excess counts characters but the
    // cut counts UTF-16 units; they agree because each unit removed is a blank.
    const qsizetype excess = characters - width;
    if (excess <= 0 || excess > text.size()) return text;
    const QStringView tail = QStringView(text).last(excess);
    if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c == u' '; })) return text;
    return text.first(text.size() - excess);
}

}  // namespace

QByteArray InputMessage::checkedText(const QString& original, const Described& described) const {
    // Most bound texts are ASCII within their width: one byte per character in either set.
    if (original.size() <= qsizetype(described.maxCharacters) && original.size() <= qsizetype(kMaxTextBytes) &&
        std::all_of(original.begin(), original.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return original.toLatin1();
    const QString text = described.textLength > 0 ? withoutBlanksPastWidth(original, characterCount(original),
                                                                           qsizetype(described.maxCharacters))
                                                  : original;
    // Checked before the length, so a text that is both too long and unrepresentable is reported
    // as unrepresentable.
    QStringList lost = codec_.unrepresentable(text);
    if (!lost.isEmpty()) throw RefusedValue::unrepresentable(described.name, std::move(lost));
    const qsizetype characters = characterCount(text);
    QByteArray bytes;
    if (characters <= qsizetype(described.maxCharacters)) bytes = codec_.encode(text);
    // The byte limit needs its own test: 20,000 characters of two bytes each make 40,000 bytes,
    // even where maxCharacters admits them.
    if (characters > qsizetype(described.maxCharacters) || bytes.size() > qsizetype(kMaxTextBytes))
        throw RefusedValue::tooLong(described.name, characters, qsizetype(described.maxCharacters));
    return bytes;
}

// Must stay in step with slotFor and fill: a type accepted here without a case there would be sent
// as an integer.
bool InputMessage::supports(const QVariant& value) {
    if (isNull(&value)) return true;
    const int type = value.typeId();
    return type == QMetaType::QString || type == QMetaType::Double || type == QMetaType::Float || isInteger(type) ||
           type == QMetaType::QDate || type == QMetaType::QDateTime;
}

void InputMessage::reset(Firebird::IMessageMetadata* described, const QStringList& names, const TextCodec& codec) {
    Status status;
    codec_ = codec;
    // Takes over the caller's reference. The built metadata belonged to the previous description,
    // so it is dropped too.
    described_.reset(described);
    built_.reset();
    layout_.clear();
    markers_.clear();
    const unsigned count = described->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        Described marker;
        // The low bit of a Firebird type code only says whether nulls are allowed. Without it,
        // types compare and switch by their plain codes; rebuild sets it again.
        marker.slot.type = described->getType(&status, i) & ~1u;
        marker.slot.length = described->getLength(&status, i);
        marker.slot.charSet = described->getCharSet(&status, i);
        marker.slot.scale = described->getScale(&status, i);
        marker.slot.subType = described->getSubType(&status, i);
        if (marker.slot.type == SQL_VARYING || marker.slot.type == SQL_TEXT) {
            marker.textLength = marker.slot.length;
            // Lengths are described in bytes: 40 bytes of UTF-8 at four bytes per character allow
            // 10 characters.
            marker.maxCharacters = marker.textLength / bytesPerCharacter(marker.slot.charSet);
        } else {
            // Sent as a VARCHAR all the same, for the server to convert.
            marker.maxCharacters = kMaxTextBytes / codec.maxBytesPerChar();
        }
        marker.name = i < unsigned(names.size()) ? names[i] : QString();
        markers_.push_back(marker);
    }
}

InputMessage::Slot InputMessage::slotFor(const QVariant* value, const Described& described, QByteArray& text) const {
    // A null keeps the marker's own description, as only its flag is sent. A parameter that turns
    // from null to a number can therefore change the layout and cause a rebuild.
    if (isNull(value)) return described.slot;
    switch (value->typeId()) {
    case QMetaType::QString:
        // May throw RefusedValue. The encoded bytes go back through text, so that fill can write
        // them without encoding twice.
        text = checkedText(value->toString(), described);
        // At least the declared length, so that the layout stays the same from row to row.
        return {SQL_VARYING, unsigned(std::max<qsizetype>({text.size(), qsizetype(described.textLength), 1})),
                codec_.id(), 0, 0};
    case QMetaType::QDate:
        return {SQL_TYPE_DATE, sizeof(ISC_DATE), 0, 0, 0};
    case QMetaType::QDateTime:
        return {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0, 0, 0};
    case QMetaType::Double:
    case QMetaType::Float:
        return {SQL_DOUBLE, sizeof(double), 0, 0, 0};
    default:
        // Scale 0 replaces the marker's own: 5 bound to a column of scale -2 means 5, not 0.05.
        return {SQL_INT64, sizeof(ISC_INT64), 0, 0, 0};
    }
}

void InputMessage::rebuild(const std::vector<Slot>& layout) {
    Status status;
    Ref<Firebird::IMetadataBuilder> builder(described_->getBuilder(&status));
    for (unsigned i = 0; i < layout.size(); ++i) {
        const Slot& slot = layout[i];
        // The builder starts from the statement's description, so a slot equal to it needs no
        // change.
        if (slot == markers_[i].slot) continue;
        builder->setType(&status, i, slot.type | 1u);
        builder->setSubType(&status, i, slot.subType);
        builder->setLength(&status, i, slot.length);
        builder->setCharSet(&status, i, slot.charSet);
        builder->setScale(&status, i, slot.scale);
    }
    built_.reset(builder->getMetadata(&status));
    offsets_.resize(layout.size());
    nullOffsets_.resize(layout.size());
    for (unsigned i = 0; i < layout.size(); ++i) {
        offsets_[i] = built_->getOffset(&status, i);
        nullOffsets_[i] = built_->getNullOffset(&status, i);
    }
    // The new buffer may lie elsewhere, so a pointer taken from buffer() before fill must not be
    // kept across it.
    buffer_.assign(built_->getMessageLength(&status), 0);
    layout_ = layout;
}

void InputMessage::fill(const std::vector<const QVariant*>& values) {
    std::vector<Slot> layout(markers_.size());
    std::vector<QByteArray> texts(markers_.size());
    for (size_t i = 0; i < markers_.size(); ++i)
        layout[i] = slotFor(i < values.size() ? values[i] : nullptr, markers_[i], texts[i]);
    // The test of built_ matters for a statement without markers: its layout is empty, just like
    // the cleared layout_, yet it still needs metadata.
    if (!built_ || layout != layout_) rebuild(layout);

    for (size_t i = 0; i < markers_.size(); ++i) {
        const QVariant* value = i < values.size() ? values[i] : nullptr;
        unsigned char* at = buffer_.data() + offsets_[i];
        const bool null = isNull(value);
        // Firebird reads -1 as NULL and 0 as a value present. The flag is written for every
        // marker, because the buffer still holds the previous row's flags.
        put<short>(buffer_.data() + nullOffsets_[i], null ? -1 : 0);
        if (null) continue;
        switch (layout[i].type) {
        case SQL_VARYING:
            // A VARCHAR is a 16-bit byte count followed by its bytes. "abc" after a longer text
            // leaves old bytes behind it, but the count of 3 ends the value.
            put<ISC_USHORT>(at, ISC_USHORT(texts[i].size()));
            std::memcpy(at + sizeof(ISC_USHORT), texts[i].constData(), size_t(texts[i].size()));
            break;
        case SQL_TYPE_DATE:
            put<ISC_DATE>(at, encodeDate(value->toDate()));
            break;
        case SQL_TIMESTAMP:
            put<ISC_TIMESTAMP>(at, encodeTimestamp(value->toDateTime()));
            break;
        case SQL_DOUBLE:
            put<double>(at, value->toDouble());
            break;
        default:
            put<ISC_INT64>(at, value->toLongLong());
            break;
        }
    }
}

}  // namespace fb::client
