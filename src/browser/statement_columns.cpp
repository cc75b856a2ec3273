// Column table shared by the grid's model and the report.
#include "browser/statement_columns.h"

namespace browser {

const std::array<StatementColumn, ColumnCount>& statementColumns() {
    static const std::array<StatementColumn, ColumnCount> columns = {{
        {"DATA", "Qry_ExtratosDATA", QStringLiteral("Data")},
        {"AGO", "Qry_ExtratosAGO", QStringLiteral("A.G. Origem")},
        {"DOCUMENTO", "Qry_ExtratosDOCUMENTO", QStringLiteral("Documento")},
        {"HISTORICO", "Qry_ExtratosHISTORICO", QStringLiteral("Histórico")},
        {"VALOR", "Qry_ExtratosVALOR", QStringLiteral("Valor")},
        {"SITUACAO", "Qry_ExtratosSITUACAO", QStringLiteral("Situação")},
        {"LOCALIZADO", "Qry_ExtratosLOCALIZADO", QStringLiteral("Localizado")},
        {"OBS", "Qry_ExtratosOBS", QStringLiteral("Obs")},
    }};
    return columns;
}

}  // namespace browser
