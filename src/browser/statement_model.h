// The grid's model over the statement query: grows as the query fetches more rows.
#pragma once

#include "browser/statement_columns.h"

#include <QAbstractTableModel>
#include <array>

namespace fb {
class Query;
}

namespace browser {

class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatementModel(fb::Query& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    fb::Query& query() const { return query_; }
    QString text(int row, int column) const;  // as shown in the grid

private:
    void bindColumns();

    fb::Query& query_;
    int rows_ = 0;
    bool fetchFailed_ = false;  // reading more failed; no further attempt until reopened
    std::array<int, ColumnCount> queryColumn_{};  // position of each model column in the result
};

}  // namespace browser
