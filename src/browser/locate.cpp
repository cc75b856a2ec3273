// One pass over the list: the rows read so far, then each further chunk as it arrives; only the
// document of a passed row is decoded.
#include "browser/locate.h"

#include "browser/text_pad.h"
#include "firebird/query.h"

namespace browser {
namespace {

QStringView withoutTrailingBlanks(QStringView text) {
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    return text;
}

bool sameDocument(const QVariant& value, QStringView key) {
    if (value.isNull()) return false;
    if (value.typeId() == QMetaType::QString)
        return withoutTrailingBlanks(*static_cast<const QString*>(value.constData())) == key;
    return withoutTrailingBlanks(fb::Field(value, QStringLiteral("DOCUMENTO")).asString()) == key;
}

}  // namespace

QString documentKey(const QString& typed) { return PadText(u'0', u'A', typed, kDocumentKeyWidth); }

int findDocument(fb::Query& list, const QString& key) {
    if (!list.isOpen()) return -1;
    const int column = list.columnIndex(QStringLiteral("DOCUMENTO"));
    if (column < 0) return -1;
    const QStringView wanted = withoutTrailingBlanks(key);
    for (int row = 0; row < list.rowCount() || list.fetchMore(); ++row)
        if (sameDocument(list.peekValue(row, column), wanted)) return row;
    return -1;
}

}  // namespace browser
