// One pass over the list: the rows read so far, then each further chunk as it arrives; only the
// document of a passed row is decoded.
#include "browser/locate.h"

#include "browser/text_pad.h"
#include "firebird/query.h"
#include "platform/text_values.h"

#include <QRegularExpression>

namespace browser {
namespace {

// Only the value is stripped here; the key must come without trailing blanks, as findDocument
// passes it. A null document matches no key, not even an empty one.
bool sameDocument(const QVariant& value, QStringView key) {
    if (value.isNull()) return false;
    // A value that already holds a QString is read in place, sparing a copy for each row passed.
    if (value.typeId() == QMetaType::QString)
        return platform::withoutTrailingBlanks(*static_cast<const QString*>(value.constData())) == key;
    return platform::withoutTrailingBlanks(fb::Field(value, QStringLiteral("DOCUMENTO")).asString()) == key;
}

}  // namespace

QString filterAmount(const QString& typed) {
    // Sign, integer digits (in groups of three after a separator), then the decimals.
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:([.,])(\\d{1,2}))?$"));
    // The \3 makes every group use the same separator as the first, so "1.234.567,8" fits and
    // "1.234,567" does not.
    static const QRegularExpression grouped(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:([.,])\\d{3})(?:\\3\\d{3})*)(?:([.,])(\\d{1,2}))?$"));
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    QString integer, decimals, sign;
    // Both digit parts are optional in the pattern, so a lone sign would match; one of them must
    // be there. "1.234" fails here for its three final digits and is read below as 1234.
    if (const auto match = plain.match(text);
        match.hasMatch() && (match.capturedLength(2) || match.capturedLength(4))) {
        sign = match.captured(1);
        integer = match.captured(2);
        decimals = match.captured(4);
    } else if (const auto match = grouped.match(text); match.hasMatch() && match.captured(3) != match.captured(4)) {
        sign = match.captured(1);
        integer = match.captured(2).remove(match.captured(3));
        decimals = match.captured(5);
    } else {
        return ReplaceChar(typed, QStringLiteral(","), QStringLiteral("."));
    }
    // Gives ",5" as "0.5" and "-2.899,90" as "-2899.90".
    return sign + (integer.isEmpty() ? QStringLiteral("0") : integer) +
           (decimals.isEmpty() ? QString() : u'.' + decimals);
}

QString noEntryOfAmountMessage(const QString& shownAmount, Situation situation) {
    return situation == Situation::All
               ? QStringLiteral("Nenhum lançamento de %1 neste período.").arg(shownAmount)
               : QStringLiteral("Nenhum lançamento de %1 neste período com a situação escolhida.").arg(shownAmount);
}

QString documentKey(const QString& typed) { return PadText(u'0', u'A', typed, kDocumentKeyWidth); }

// A result of -1 also covers a closed list and a missing column; a caller that must tell a stopped
// search apart keeps that state itself, as SpeedButton2Click does with search.stopped().
int findDocument(fb::Query& list, const QString& key, const std::function<bool(int rowsRead)>& afterChunk) {
    if (!list.isOpen()) return -1;
    const int column = list.columnIndex(QStringLiteral("DOCUMENTO"));
    if (column < 0) return -1;
    const QStringView wanted = platform::withoutTrailingBlanks(key);
    for (int row = 0;; ++row) {
        // The row count grows as chunks arrive, so it is asked again on each pass. The peek below
        // relies on a successful fetchMore having added this row.
        if (row >= list.rowCount()) {
            if (!list.fetchMore()) return -1;
            if (afterChunk && !afterChunk(list.rowCount())) return -1;
        }
        if (sameDocument(list.peekValue(row, column), wanted)) return row;
    }
}

}  // namespace browser
