// Column table shared by the grid's model and the report.
#include "browser/statement_columns.h"

namespace browser {

const std::array<StatementColumn, ColumnCount>& statementColumns() {
    static const std::array<StatementColumn, ColumnCount> columns = {{
        {"DATA", QStringLiteral("Data")},
        {"AGO", QStringLiteral("A.G. Origem")},
        {"DOCUMENTO", QStringLiteral("Documento")},
        {"HISTORICO", QStringLiteral("Histórico")},
        {"VALOR", QStringLiteral("Valor")},
        {"SITUACAO", QStringLiteral("Situação")},
        {"LOCALIZADO", QStringLiteral("Localizado")},
        {"OBS", QStringLiteral("Obs")},
    }};
    return columns;
}

}  // namespace browser
