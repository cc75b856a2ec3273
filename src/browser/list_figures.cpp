// The sums use the list's own conditions, bound alike.
#include "browser/list_figures.h"

#include "firebird/query.h"
#include "platform/formatting.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QElapsedTimer>
#include <algorithm>

namespace browser {
namespace {

QString sumOf(QStringView code) {
    return QStringLiteral("SUM(CASE WHEN SITUACAO = '%1' THEN VALOR ELSE 0 END)").arg(code);
}

QString sums(const ListFigures& figures) {
    return QStringLiteral("Créditos %1 | Débitos %2 | Bloqueados %3")
        .arg(platform::formatAmount(figures.credits), platform::formatAmount(figures.debits),
             platform::formatAmount(figures.blocked));
}

}  // namespace

ListFigures listFigures(fb::Query& figures, const StatementFilter& filter) {
    const QStringList sql = QStringList{QStringLiteral("SELECT COUNT(*) AS N, %1 AS C, %2 AS D, %3 AS B FROM EXTRATOS")
                                            .arg(sumOf(store::situation::kCredit), sumOf(store::situation::kDebit),
                                                 sumOf(store::situation::kBlocked))} +
                            statementConditionSql(filter);
    return store::readStatement(figures, sql, statementBindings(filter), [](fb::Query& row) {
        row.first();
        return ListFigures{int(row.field(QStringLiteral("N")).asInteger()), row.field(QStringLiteral("C")).asDouble(),
                           row.field(QStringLiteral("D")).asDouble(), row.field(QStringLiteral("B")).asDouble()};
    });
}

ListFigures rowFigures(const std::vector<StatementRow>& rows) {
    ListFigures figures;
    figures.count = int(rows.size());
    for (const StatementRow& row : rows) {
        if (row.situacao == store::situation::kCredit) figures.credits += row.valor;
        else if (row.situacao == store::situation::kDebit) figures.debits += row.valor;
        else if (row.situacao == store::situation::kBlocked) figures.blocked += row.valor;
    }
    return figures;
}

PeriodFigures::PeriodFigures(fb::Query& figures, QObject* parent) : QObject(parent), figures_(figures) {}

void PeriodFigures::start(const StatementFilter& filter) {
    clear();
    filter_ = filter;
    next_ = filter.from;
    started_ = true;
}

void PeriodFigures::clear() {
    filter_ = {};
    next_ = {};
    days_ = kFirstDays;
    rowsPerMs_ = kFirstRowsPerMs;
    slices_ = 0;
    sum_ = {};
    started_ = false;
    done_ = false;
}

bool PeriodFigures::sumNext() {
    if (done_) return true;
    // A period that ends before it begins holds nothing: its one statement, as ever.
    if (!(filter_.from <= filter_.to)) {
        ++slices_;
        sum_ = listFigures(figures_, filter_);
        done_ = true;
        return true;
    }
    // Slices without rows (the years before an account's first entry) cost a round trip each:
    // they follow one another within the turn.
    QElapsedTimer turn;
    turn.start();
    while (!done_ && sumSlice() == 0 && turn.elapsed() < kSliceMs) {}
    return done_;
}

int PeriodFigures::sumSlice() {
    ++slices_;
    const qint64 days = std::min<qint64>(fixedDays_ > 0 ? fixedDays_ : days_, next_.daysTo(filter_.to) + 1);
    StatementFilter slice = filter_;
    slice.from = next_;
    slice.to = next_.addDays(days - 1);
    QElapsedTimer took;
    took.start();
    const ListFigures part = listFigures(figures_, slice);
    // The next slice holds as many rows as the pace of the last long one sums in kSliceMs, at
    // the last slice's rows a day; a slice of empty or sparse days says little of the next
    // ones, which are taken to hold kSparseRowsPerDay at least.
    const double ms = std::max(double(took.nsecsElapsed()) / 1e6, 0.1);
    if (part.count >= kPacingRows) rowsPerMs_ = part.count / ms;
    const double rowsPerDay = std::max(double(part.count) / double(days), kSparseRowsPerDay);
    days_ = std::clamp<qint64>(qint64(double(kSliceMs) * rowsPerMs_ / rowsPerDay), 1, days * 8);
    sum_.count += part.count;
    sum_.credits += part.credits;
    sum_.debits += part.debits;
    sum_.blocked += part.blocked;
    next_ = slice.to.addDays(1);
    done_ = slice.to >= filter_.to;
    return part.count;
}

qint64 PeriodFigures::daysDone() const { return started_ ? filter_.from.daysTo(next_) : 0; }

qint64 PeriodFigures::periodDays() const {
    return started_ ? std::max<qint64>(filter_.from.daysTo(filter_.to) + 1, 0) : 0;
}

QString figuresLine(const ListFigures& list, const std::optional<ListFigures>& selection, bool withSums) {
    QString line = list.count == 1 ? QStringLiteral("1 lançamento") : QStringLiteral("%1 lançamentos").arg(list.count);
    if (withSums) line += QStringLiteral(" | ") + sums(list);
    if (selection && selection->count >= 2) {
        line += QStringLiteral("     Seleção: %1").arg(selection->count);
        if (withSums) line += QStringLiteral(" | ") + sums(*selection);
    }
    return line;
}

}  // namespace browser
