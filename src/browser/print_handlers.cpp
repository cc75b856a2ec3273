// The statement report of the list as it stands, with the panel's figures.
#include "browser/main_window.h"
#include "browser/main_window_p.h"

#include "browser/aligned_panel.h"
#include "browser/whole_list.h"
#include "firebird/query.h"
#include "report/listed_rows.h"
#include "report/statement_printing.h"
#include "report/statement_report.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabBar>

namespace browser {
using report::TFormImprimir;

void TFormPrincipal::BtImprimirClick() {
    // A report cut short would be wrong: a stop prints nothing.
    if (!readWholeList(*this, *d)) return;
    TFormImprimir form;
    const QString account = d->TabConta->currentIndex() >= 0 ? selectedAccountKey() : QString();
    fillStatementReport(form, account, d->Data1->date(), d->Data2->date(), d->LCredito->text(), d->LDebito->text(),
                        d->LBloqueado->text(), balancesOpen());
    previewReport(form, report::listedRows(d->Qry_Extratos), std::size_t(d->Qry_Extratos.rowCount()), this);
}

}  // namespace browser
