// The document search over the rows of the statement list, in list order.
#pragma once

#include "browser/filter_query.h"

#include <QString>
#include <functional>

namespace fb {
class Query;
}

namespace browser {

// Width of the document key: the typed text filled with leading zeros.
inline constexpr int kDocumentKeyWidth = 17;

// The key for a typed document number.
QString documentKey(const QString& typed);

// The amount typed in the search by value, with a decimal point and no grouping, for the filter:
// "2.899,90", "2899,90", "2899.90" and " 150,5 " as the grid shows amounts or as the prompt asks
// for them. A separator followed by one or two digits at the end is the decimal one; other
// separators group by threes. Anything else comes back with its commas made points, for the
// filter to refuse.
QString filterAmount(const QString& typed);

// What the search by value says when the list holds no entry of the amount (shown as the grid
// shows it); a situation choice other than "Todas" may be the reason, so it is named.
QString noEntryOfAmountMessage(const QString& shownAmount, Situation situation);

// The first row, from the top, whose DOCUMENTO equals `key` (trailing blanks ignored on both
// sides, letter case significant); -1 when there is none. Rows not read yet are fetched chunk by
// chunk as the search reaches them, each followed by `afterChunk` (when given) with the rows read
// so far: the search gives up (-1) when it returns false. The current row does not move.
int findDocument(fb::Query& list, const QString& key, const std::function<bool(int rowsRead)>& afterChunk = {});

}  // namespace browser
