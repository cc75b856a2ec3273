// The columns of the statement list: column names and display labels.
#pragma once

#include <QString>
#include <array>

namespace browser {

struct StatementColumn {
    const char* column;
    QString label;
};

enum StatementColumnIndex { ColData, ColAgo, ColDocumento, ColHistorico, ColValor, ColSituacao, ColLocalizado, ColObs, ColumnCount };

const std::array<StatementColumn, ColumnCount>& statementColumns();

}  // namespace browser
