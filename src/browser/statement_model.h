// The grid's model over the statement query: grows as the query fetches more rows, and keeps the
// grid's current entry and the query's cursor on one entry, by its identity.
#pragma once

#include "browser/entry_details.h"
#include "browser/entry_marks.h"
#include "browser/statement_columns.h"
#include "browser/statement_rows.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <array>
#include <functional>
#include <vector>

namespace fb {
class Query;
}

namespace browser {

class ListReadAhead;

class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The read-ahead's rows reach the grid at most this often: each announcement lays the grid out
    // and repaints it.
    static constexpr int kAnnounceIntervalMs = 100;

    explicit StatementModel(fb::Query& query, QObject* parent = nullptr);

    // Rows that `readAhead` fetches are announced together, at most every kAnnounceIntervalMs
    // and once it finishes; rows fetched for anyone else, at once with those waiting.
    void paceBy(const ListReadAhead& readAhead);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The selection the grid shows: its current row is the query's current row, both ways.
    QItemSelectionModel* selectionModel() { return &selection_; }

    // The current entry; all null without one (a closed or empty list).
    EntryKey currentEntry() const;
    // Makes the listed entry with that key current, reading the list as far as needed; false
    // (and nothing moves) when the list does not hold it.
    bool setCurrentEntry(const EntryKey& key);
    // The first entry current; nothing when the list is empty.
    void setCurrentToFirst();
    // For an entry that is gone: the row at its former place, or the last one.
    void setCurrentNear(int row);
    int currentRow() const;

    // The entry at a row the list has read.
    EntryKey entryAt(int row) const;
    // Reads the rest of the list (before selecting all of it).
    void fetchAll();
    // The selected entries in list order, with the mark and note the list shows.
    std::vector<ListedEntry> selectedEntries() const;
    int selectedCount() const;
    // Their values, in list order.
    std::vector<StatementRow> selectedRows() const;
    // Selects again the listed entries of those keys and makes `current` current; where it is
    // gone, the row at `formerRow` or the last one. The list is read as far as needed, in one
    // pass for all of them; `afterChunk` hears of each chunk read, and a false from it stops the
    // search with the first row current (the result false).
    bool reselect(const std::vector<EntryKey>& selected, const EntryKey& current, int formerRow,
                  const std::function<bool(int rowsRead)>& afterChunk = {});

    // The current entry's mark and note as stored, and one column as the grid shows it.
    EntryDetails currentDetails() const;
    QString currentText(int column) const;

private:
    void bindColumns();
    void announceFetched();                   // the rows the query holds beyond those announced
    QString text(int row, int column) const;  // as shown in the grid
    void followQuery(int row);
    void followSelection(const QModelIndex& current);
    QList<int> selectedRowNumbers() const;  // in list order

    fb::Query& query_;
    QItemSelectionModel selection_;
    int rows_ = 0;  // announced to the grid
    const ListReadAhead* pacer_ = nullptr;
    QElapsedTimer lastAnnounced_;
    bool fetchFailed_ = false;                    // reading more failed; no further attempt until reopened
    std::array<int, ColumnCount> queryColumn_{};  // position of each model column in the result
};

}  // namespace browser
