// Each rule in its plainest form: the occurrence of a line is counted by looking back over the
// file, an entry is stored when the table holds fewer rows like it, the table is a list.
#include "import_model.h"

#include <algorithm>

namespace importmodel {
namespace {

using importer::StatementEntry;

// Strips spaces at the end only. Leading and inner spaces still make two texts differ.
QString trimmedEnd(const QString& text) {
    QString result = text;
    while (result.endsWith(u' ')) result.chop(1);
    return result;
}

// Padding does not split an account: "0003" and "0003" followed by blanks are the same one.
bool sameAccount(const StatementEntry& a, const StatementEntry& b) {
    return trimmedEnd(a.ag) == trimmedEnd(b.ag) && trimmedEnd(a.conta) == trimmedEnd(b.conta);
}

// The eight values as the server compares them.
bool sameValues(const StatementEntry& a, const StatementEntry& b) {
    return sameAccount(a, b) && a.data == b.data && trimmedEnd(a.ago) == trimmedEnd(b.ago) &&
           trimmedEnd(a.documento) == trimmedEnd(b.documento) && trimmedEnd(a.historico) == trimmedEnd(b.historico) &&
           trimmedEnd(a.situacao) == trimmedEnd(b.situacao) && a.valor == b.valor;
}

// The date and the amount go through unchanged; only the texts are fitted to their column widths.
StatementEntry stored(const StatementEntry& entry) {
    StatementEntry row = entry;
    row.ag = asStored(entry.ag, 10);
    row.conta = asStored(entry.conta, 20);
    row.ago = asStored(entry.ago, 10);
    row.documento = asStored(entry.documento, 20);
    row.historico = asStored(entry.historico, 30);
    row.situacao = asStored(entry.situacao, 1);
    return row;
}

}  // namespace

// With width 20, "9" and 30 blanks becomes "9" and 19 blanks. A text with anything but spaces past
// the width comes back whole, longer than the column.
QString asStored(const QString& text, int width) {
    if (text.size() <= width) return text;
    const QString past = text.sliced(width);
    return past.count(u' ') == past.size() ? text.first(width) : text;
}

// No duplicate check and no FITID row: storing an entry twice gives two rows, which later lines
// are counted against.
void Model::preStore(const StatementEntry& entry) { rows_.push_back(stored(entry)); }

// Rows and FITIDs stay in the model between calls, so a repeated file meets what its first import
// left.
Outcome Model::import(const std::vector<Line>& lines) {
    Outcome outcome;
    // Which earlier lines counted as an occurrence of their values: all but the transactions a
    // FITID identified under other words.
    std::vector<bool> counted(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::Bad) {
            outcome.failedAtLine = int(i + 1);
            return outcome;
        }
        if (line.kind == Line::Kind::Balance) {
            ++outcome.balances;
            continue;
        }
        const StatementEntry& entry = line.entry;

        enum { None, New, Same, Reworded, Ignored } identity = None;
        const QString id = trimmedEnd(line.fitid);
        if (fitidTable_ && !id.isEmpty()) {
            // An earlier line uses up the id whatever became of it, even if its own id was
            // ignored.
            const bool usedBefore = std::any_of(lines.begin(), lines.begin() + qsizetype(i), [&](const Line& earlier) {
                return earlier.kind == Line::Kind::Entry && sameAccount(earlier.entry, entry) &&
                       trimmedEnd(earlier.fitid) == id;
            });
            const auto row = std::find_if(fitids_.begin(), fitids_.end(), [&](const FitidRow& r) {
                return trimmedEnd(r.ag) == trimmedEnd(entry.ag) && trimmedEnd(r.conta) == trimmedEnd(entry.conta) &&
                       r.fitid == id;
            });
            // Tested before the row found, so an id repeated within the file is ignored even when
            // the table knows it.
            if (id.count(u'0') == id.size() || usedBefore) {
                identity = Ignored;
            } else if (row == fitids_.end()) {
                identity = New;
            } else if (row->entry.data == entry.data && row->entry.valor == entry.valor &&
                       trimmedEnd(row->entry.situacao) == trimmedEnd(entry.situacao)) {
                const bool sameWords = trimmedEnd(row->entry.documento) == trimmedEnd(entry.documento) &&
                                       trimmedEnd(row->entry.historico) == trimmedEnd(entry.historico);
                identity = sameWords ? Same : Reworded;
            } else {
                identity = Ignored;
            }
        }
        // Only the id is ignored; the line itself goes on to be counted by its values.
        if (identity == Ignored) ++outcome.ignoredFitids;
        // Leaves before the line is marked as counted. Otherwise, with one row alike, a later
        // equal line would pass for the second occurrence and be stored again.
        if (identity == Reworded) {
            ++outcome.duplicates;
            continue;
        }

        // Back over the file: the earlier lines of this account since its date was another.
        int occurrence = 1;
        for (size_t j = i; j-- > 0;) {
            if (lines[j].kind != Line::Kind::Entry || !sameAccount(lines[j].entry, entry)) continue;
            // With days 10, 11, 10 for one account, the last line starts again at occurrence 1, so
            // a joined export that repeats a day matches the rows already there.
            if (lines[j].entry.data != entry.data) break;
            if (counted[j] && sameValues(lines[j].entry, entry)) ++occurrence;
        }
        counted[i] = true;
        // Includes rows stored earlier in this call. With one row alike beforehand, three equal
        // lines give one duplicate and two stored; importing them again finds three rows and
        // stores none.
        const auto alike = std::count_if(rows_.begin(), rows_.end(),
                                         [&](const StatementEntry& row) { return sameValues(row, entry); });
        if (alike >= occurrence) {
            ++outcome.duplicates;
        } else {
            rows_.push_back(stored(entry));
            ++outcome.stored;
        }
        // Kept even when the line was a duplicate, so a later file that rewords the transaction is
        // recognized by its id.
        if (identity == New) fitids_.push_back({entry.ag, entry.conta, id, entry});
    }
    return outcome;
}

QStringList Model::rows() const {
    QStringList texts;
    for (const StatementEntry& row : rows_)
        texts << QStringList{row.ag,        row.conta,     row.data.toString(Qt::ISODate),     row.ago,
                             row.documento, row.historico, QString::number(row.valor, 'f', 2), row.situacao}
                     .join(u'|');
    // Sorting makes the order of storing irrelevant, while equal rows still appear as often as
    // they are held.
    texts.sort();
    return texts;
}

}  // namespace importmodel
