// The statement report of the list as it stands, with the panel's figures.
#include "browser/main_window.h"
#include "browser/main_window_p.h"

#include "browser/aligned_panel.h"
#include "browser/statement_columns.h"
#include "report/statement_printing.h"
#include "report/statement_report.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabBar>

namespace browser {
namespace {

using report::StatementRow;
using report::StatementSource;
using report::TFormImprimir;

// Reads the list's rows in its order without moving its current row; unread rows are fetched.
StatementSource listRows(fb::Query& list) {
    auto next = std::make_shared<int>(0);
    return [&list, next](StatementRow& row) {
        if (!list.isOpen()) return false;
        while (*next >= list.rowCount())
            if (list.allFetched() || !list.fetchMore()) return false;
        const int at = (*next)++;
        const auto& columns = statementColumns();
        auto value = [&](int column) { return list.value(at, list.columnIndex(QString::fromLatin1(columns[column].column))); };
        row.data = value(ColData).toDate();
        row.documento = value(ColDocumento).toString();
        row.historico = value(ColHistorico).toString();
        row.ago = value(ColAgo).toString();
        row.valor = value(ColValor).toDouble();
        row.situacao = value(ColSituacao).toString();
        row.localizado = value(ColLocalizado).toString();
        return true;
    };
}

}  // namespace

void TFormPrincipal::BtImprimirClick() {
    TFormImprimir form;
    const QString account = d->TabConta->currentIndex() >= 0 ? selectedAccountKey() : QString();
    fillStatementReport(form, account, d->Data1->date(), d->Data2->date(), d->LCredito->text(), d->LDebito->text(),
                        d->LBloqueado->text(), balancesOpen());
    previewReport(form, listRows(*d->Qry_Extratos), this);
}

}  // namespace browser
