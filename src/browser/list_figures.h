// The line under the grid: how many entries the list and the selection hold and, for those who
// may see totals, their credits, debits and blocked amounts.
#pragma once

#include "browser/filter_query.h"
#include "browser/statement_rows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

struct ListFigures {
    int count = 0;
    double credits = 0;
    double debits = 0;
    double blocked = 0;
    bool operator==(const ListFigures&) const = default;
};

// The whole list's figures in one statement through `figures`, a query on the list's own
// transaction, so that they count the rows the list shows, not the rows fetched so far. The
// statement stays prepared for the next list of the same conditions.
ListFigures listFigures(fb::Query& figures, const StatementFilter& filter);
// Of rows in memory (a selection).
ListFigures rowFigures(const std::vector<StatementRow>& rows);

// The whole list's figures a slice of days of its period at a time, each slice one statement
// through `figures` on the list's transaction, so that the slices add up to what the statement
// over the whole period counts, while the window answers between them. The first slice is a
// month; each next one as many days as the pace so far sums in kSliceMs.
class PeriodFigures : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSliceMs = 25;
    static constexpr int kFirstDays = 31;
    // Rows summed a millisecond until a slice of kPacingRows or more measures it (about 700 on
    // a million entries embedded).
    static constexpr double kFirstRowsPerMs = 500;
    static constexpr int kPacingRows = 1000;
    // What a slice assumes of days it knows nothing of: a busy account.
    static constexpr double kSparseRowsPerDay = 100;

    PeriodFigures(fb::Query& figures, QObject* parent = nullptr);

    // A new list's: nothing summed yet.
    void start(const StatementFilter& filter);
    void clear();
    // Sums the next slice, and the ones after it while they hold no rows, within kSliceMs; true
    // once the whole period is in.
    bool sumNext();
    bool started() const { return started_; }
    bool done() const { return done_; }
    // Once done: the whole period's.
    const ListFigures& figures() const { return sum_; }
    // How far it got, in days of the period.
    qint64 daysDone() const;
    qint64 periodDays() const;
    int slicesDone() const { return slices_; }

    // Slices of `days` each, whatever they take; 0: paced by time, as it starts.
    void setSliceDays(int days) { fixedDays_ = days; }

private:
    // One slice; its rows.
    int sumSlice();

    fb::Query& figures_;
    StatementFilter filter_;
    QDate next_;  // the first day not summed yet
    qint64 days_ = kFirstDays;
    double rowsPerMs_ = kFirstRowsPerMs;
    int fixedDays_ = 0;
    int slices_ = 0;
    ListFigures sum_;
    bool started_ = false;
    bool done_ = false;
};

// "148 lançamentos | Créditos 12.345,67 | Débitos 2.345,00 | Bloqueados 750,00", then, for a
// selection of two or more rows, "Seleção: 12 | Créditos ...". The sums only `withSums`.
QString figuresLine(const ListFigures& list, const std::optional<ListFigures>& selection, bool withSums);

}  // namespace browser
