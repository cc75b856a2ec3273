// Display texts, alignment and colours of the statement grid come from here, not from the view.
#include "browser/statement_model.h"

#include "browser/grid_colors.h"
#include "browser/read_ahead.h"
#include "browser/statement_columns.h"
#include "firebird/query.h"
#include "platform/application.h"

#include <QBrush>
#include <QSet>
#include <algorithm>

namespace browser {

// Presents the rows of a query as a table model and ties the grid's selection to the query's
// cursor. Opening or closing the query resets the model; rows fetched later are inserted through
// announceFetched, so rows_ counts what the views have been told of and may lag behind what the
// query holds. Cursor moves and selection changes go through followQuery and followSelection,
// which both stop once the two sides are on the same row. Searches for an entry go by its key and
// move the query; the selection follows through the signal.
StatementModel::StatementModel(fb::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query), selection_(this) {
    // Zero is a valid position, so a column that is not bound is marked -1, which text() shows as
    // empty.
    queryColumn_.fill(-1);
    connect(&query_, &fb::Query::currentRowChanged, this, &StatementModel::followQuery);
    connect(&selection_, &QItemSelectionModel::currentRowChanged, this, &StatementModel::followSelection);
    // The rows are dropped while the query is still closing, so that no view asks for a value of a
    // result that is gone.
    connect(&query_, &fb::Query::aboutToClose, this, [this] {
        beginResetModel();
        rows_ = 0;
        queryColumn_.fill(-1);
        endResetModel();
    });
    // Columns are bound inside the reset, because views may ask for texts as soon as it ends. A
    // new opening also allows fetching again after an earlier failure.
    connect(&query_, &fb::Query::opened, this, [this] {
        beginResetModel();
        fetchFailed_ = false;
        bindColumns();
        rows_ = query_.rowCount();
        endResetModel();
        lastAnnounced_.start();
    });
    connect(&query_, &fb::Query::rowsFetched, this, [this] {
        // Rows are held back only inside a read-ahead slice and within the interval: a chunk 40 ms
        // after the last announcement waits, one at 100 ms is announced together with those
        // waiting.
        if (pacer_ && pacer_->inSlice() && lastAnnounced_.isValid() && lastAnnounced_.elapsed() < kAnnounceIntervalMs)
            return;
        announceFetched();
    });
}

// The read-ahead is kept by address and asked at each fetch, so it must outlive the fetching. Its
// finished signal brings in the rows that were still held back when the last slice ended.
void StatementModel::paceBy(const ListReadAhead& readAhead) {
    pacer_ = &readAhead;
    connect(&readAhead, &ListReadAhead::finished, this, &StatementModel::announceFetched);
}

void StatementModel::announceFetched() {
    const int fetched = query_.isOpen() ? query_.rowCount() : 0;
    // A closed query counts as 0 rows, so this also covers a late call after closing.
    if (fetched <= rows_) return;
    // The range is inclusive: with 50 rows announced and 80 fetched, rows 50 to 79 are inserted.
    // rows_ must change between the begin and end calls, as Qt requires.
    beginInsertRows({}, rows_, fetched - 1);
    rows_ = fetched;
    endInsertRows();
    lastAnnounced_.start();
}

void StatementModel::bindColumns() {
    const auto& columns = statementColumns();
    for (int i = 0; i < ColumnCount; ++i) queryColumn_[i] = query_.columnIndex(QString::fromLatin1(columns[i].column));
}

int StatementModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int StatementModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

bool StatementModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !fetchFailed_ && query_.isOpen() && !query_.allFetched();
}

void StatementModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // The view asks outside any handler, and may ask again at every scroll: a failure is shown
    // once, and the list stays as read until it is opened again.
    platform::guarded(this, [this] {
        try {
            query_.fetchMore();
        } catch (...) {
            // Turns canFetchMore false until the query is opened again; the rethrow leaves the
            // reporting to the guard around it.
            fetchFailed_ = true;
            throw;
        }
    });
}

QString StatementModel::text(int row, int column) const {
    const int source = queryColumn_[column];
    // Bounded by the announced rows, not by those the query holds, so that the texts agree with
    // rowCount.
    if (source < 0 || row >= rows_) return {};
    const QVariant& value = query_.value(row, source);
    if (value.isNull()) return {};
    return columnText(statementColumns()[column], value);
}

void StatementModel::followQuery(int row) {
    // A row the read-ahead fetched may not be announced yet.
    if (row >= rows_) announceFetched();
    // The test for an equal row ends the round trip: a selection change moves the query, whose
    // signal comes back here and finds nothing left to do.
    if (row < 0 || row >= rows_ || selection_.currentIndex().row() == row) return;
    // The current column is kept, so that moving the cursor changes only the row.
    const int column = selection_.currentIndex().isValid() ? selection_.currentIndex().column() : 0;
    selection_.setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void StatementModel::followSelection(const QModelIndex& current) {
    if (!current.isValid() || current.row() == query_.currentRow()) return;
    platform::guarded(this, [this, row = current.row()] { query_.moveTo(row); });
}

int StatementModel::currentRow() const { return query_.isOpen() ? query_.currentRow() : -1; }

EntryKey StatementModel::entryAt(int row) const { return entryKeyAt(query_, row); }

EntryKey StatementModel::currentEntry() const { return entryAt(currentRow()); }

bool StatementModel::setCurrentEntry(const EntryKey& key) {
    // An entry that is already current needs no search. The null test matters because without a
    // current entry both keys would be null and compare equal.
    if (const EntryKey current = currentEntry(); !key.dbKey.isNull() && current.dbKey == key.dbKey) return true;
    const int row = findEntryRow(query_, key);
    if (row < 0) return false;
    query_.moveTo(row);
    return true;
}

void StatementModel::setCurrentToFirst() {
    if (query_.isOpen()) query_.first();
}

void StatementModel::setCurrentNear(int row) {
    // If the list has shrunk and the former row no longer exists, the cursor goes to the last one.
    if (query_.isOpen() && !query_.moveTo(row)) query_.last();
}

QList<int> StatementModel::selectedRowNumbers() const {
    QList<int> rows;
    for (const QModelIndex& index : selection_.selectedRows()) rows << index.row();
    // The selection model returns rows in the order of its ranges, not of the list: rows picked as
    // 9, 3, 5 become 3, 5, 9.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<ListedEntry> StatementModel::selectedEntries() const {
    std::vector<ListedEntry> entries;
    for (int row : selectedRowNumbers()) entries.push_back({entryAt(row), entryDetailsAt(query_, row)});
    return entries;
}

void StatementModel::fetchAll() {
    platform::guarded(this, [this] {
        while (query_.isOpen() && !query_.allFetched() && query_.fetchMore()) {}
    });
    // Announces what pacing may have held back, so that a caller selecting everything afterwards
    // covers all the rows read.
    announceFetched();
}

std::vector<StatementRow> StatementModel::selectedRows() const {
    std::vector<StatementRow> values;
    for (int row : selectedRowNumbers()) values.push_back(listRow(query_, row));
    return values;
}

int StatementModel::selectedCount() const { return int(selection_.selectedRows().size()); }

bool StatementModel::reselect(const std::vector<EntryKey>& selected, const EntryKey& current, int formerRow,
                              const std::function<bool(int rowsRead)>& afterChunk) {
    const int column = query_.columnIndex(QStringLiteral("DB_KEY"));
    if (column < 0) {
        setCurrentNear(formerRow);
        return true;
    }
    // Null keys are left out and duplicates collapse, since the loop below compares the number
    // found with the size of this set.
    QSet<QByteArray> wanted;
    for (const EntryKey& key : selected)
        if (!key.dbKey.isNull()) wanted.insert(key.dbKey.toByteArray());
    const QByteArray currentKey = current.dbKey.toByteArray();
    int currentAt = -1;
    // Runs of neighbouring rows become one range each: a whole list selected stays one range.
    QItemSelection rows;
    int runStart = -1, runEnd = -1;
    auto closeRun = [&] {
        if (runStart >= 0) rows.select(index(runStart, 0), index(runEnd, ColumnCount - 1));
    };
    qsizetype found = 0;
    // Stops as soon as every wanted key and the current entry are found, so the rest of the list
    // is not read. With nothing to look for, no row is read at all.
    for (int row = 0; found < wanted.size() || (currentAt < 0 && !currentKey.isEmpty()); ++row) {
        if (row >= query_.rowCount()) {
            if (!query_.fetchMore()) break;
            if (afterChunk && !afterChunk(query_.rowCount())) {
                setCurrentToFirst();
                return false;
            }
            // The window may have closed the list meanwhile.
            if (!query_.isOpen()) return true;
        }
        const QByteArray key = query_.peekValue(row, column).toByteArray();
        if (currentAt < 0 && !currentKey.isEmpty() && key == currentKey) currentAt = row;
        if (!wanted.contains(key)) continue;
        ++found;
        // Matches at rows 3, 4, 5 and 9 give the ranges 3 to 5 and 9 to 9. The runStart test is
        // for row 0: runEnd starts at -1, so row 0 would otherwise pass for the continuation of a
        // run that never began.
        if (row != runEnd + 1 || runStart < 0) {
            closeRun();
            runStart = row;
        }
        runEnd = row;
    }
    // The last run has no later match to close it.
    closeRun();
    // Moving the cursor comes before selecting, because followQuery replaces the selection with
    // the single current row and would wipe out the restored one.
    if (currentAt >= 0) query_.moveTo(currentAt);
    else setCurrentNear(formerRow);
    announceFetched();
    if (!selected.empty()) selection_.select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

EntryDetails StatementModel::currentDetails() const { return entryDetailsAt(query_, currentRow()); }

QString StatementModel::currentText(int column) const {
    const int row = currentRow();
    return row < 0 ? QString() : text(row, column);
}

QVariant StatementModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(statementColumns()[index.column()].alignment);
    case Qt::BackgroundRole:
        if (const QColor& background = statementColumns()[index.column()].background; background.isValid())
            return QBrush(background);
        return {};
    case Qt::ForegroundRole: {
        // The colour depends on two columns of the row, not on the cell asked for, so a whole row
        // shares one text colour.
        const auto colour =
            RxDBGrid1GetCellParams(text(index.row(), ColSituacao), text(index.row(), ColLocalizado), false);
        if (colour) return QBrush(*colour);
        return {};
    }
    default:
        return {};
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return statementColumns()[section].label;
    return {};
}

}  // namespace browser
