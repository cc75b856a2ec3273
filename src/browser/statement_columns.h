// The persistent fields of the statement list: column names, display labels, display formats.
#pragma once

#include <QString>
#include <array>

namespace browser {

struct StatementColumn {
    const char* column;
    const char* field;  // the persistent field's name
    QString label;
};

enum StatementColumnIndex { ColData, ColAgo, ColDocumento, ColHistorico, ColValor, ColSituacao, ColLocalizado, ColObs, ColumnCount };

const std::array<StatementColumn, ColumnCount>& statementColumns();

// "#,###,###,##0.00"
inline constexpr const char* kValorDisplayFormat = "#,###,###,##0.00";

}  // namespace browser
