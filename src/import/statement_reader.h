// What the import stores from: a reader of one statement source (a ".bbt" file today) that yields
// its entries and the bank's balance lines in file order. The import core knows no file format.
#pragma once

#include "import/import_result.h"
#include "import/statement_entry.h"

#include <QString>
#include <optional>

namespace importer {

struct StatementItem {
    enum class Kind {
        Entry,    // to be stored
        Balance,  // the bank's balance of the account at that point; never stored
    };
    Kind kind = Kind::Entry;
    StatementEntry entry;  // for a balance: the account, the date, the amount and "C" or "D"
    // The bank's own id of the entry (an OFX FITID), whole; empty where the source has none.
    QString sourceId;
};

class StatementReader {
public:
    virtual ~StatementReader() = default;
    // The name messages give the source ("Linha 7 de extrato.bbt").
    virtual QString sourceName() const = 0;
    // How many lines next() will return, known before the first one (for the progress bar).
    virtual int lineCount() const = 0;
    // The next line's item; nothing at the end. A line it cannot read throws platform::AppError
    // with the reason only; the import adds the line number and the source name.
    virtual std::optional<StatementItem> next() = 0;
    // How messages name the item of a line, and what the source is made of.
    virtual QString itemName(int line) const { return QStringLiteral("Linha %1 de %2").arg(line).arg(sourceName()); }
    // The same for a line read earlier, with the source's id it had: the import may learn that a
    // line cannot be stored only once the lines after it are read.
    virtual QString itemName(int line, const QString& sourceId) const {
        Q_UNUSED(sourceId);
        return itemName(line);
    }
    virtual SourceUnit unit() const { return {}; }
};

}  // namespace importer
