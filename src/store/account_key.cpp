// An entry's key equals `key` when its AG ||' - '|| CONTA is `key` plus blanks. Where " - " occurs
// in `key` once, and not as its last two characters followed by a blank, the separator of every
// such entry is that occurrence: AG is the text before it, CONTA the text after it (plus blanks).
// A key with " - " twice ("1 - 2 - 3") is made by AG "1" and CONTA "2 - 3" as well as by AG "1 - 2"
// and CONTA "3"; one ending in " -" by a CONTA of blanks after an AG holding the rest.
#include "store/account_key.h"

namespace store {

std::optional<AccountKeyParts> accountKeyParts(const QString& key) {
    static const QString separator = QStringLiteral(" - ");
    qsizetype end = key.size();
    while (end > 0 && key[end - 1] == u' ') --end;
    const QStringView text = QStringView(key).left(end);
    const qsizetype at = text.indexOf(separator);
    if (at < 0 || text.indexOf(separator, at + 1) >= 0 || text.endsWith(QStringView(u" -"))) return std::nullopt;
    return AccountKeyParts{text.left(at).toString(), text.mid(at + separator.size()).toString()};
}

}  // namespace store
