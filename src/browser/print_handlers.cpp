// The statement report of the list as it stands, with the panel's figures.
#include "browser/main_window.h"
#include "browser/main_window_p.h"

#include "browser/aligned_panel.h"
#include "browser/statement_rows.h"
#include "report/statement_printing.h"
#include "report/statement_report.h"

#include <QDateEdit>
#include <QLabel>
#include <QTabBar>

namespace browser {

using report::TFormImprimir;

void TFormPrincipal::BtImprimirClick() {
    TFormImprimir form;
    const QString account = d->TabConta->currentIndex() >= 0 ? selectedAccountKey() : QString();
    fillStatementReport(form, account, d->Data1->date(), d->Data2->date(), d->LCredito->text(), d->LDebito->text(),
                        d->LBloqueado->text(), balancesOpen());
    previewReport(form, listRows(d->Qry_Extratos), this);
}

}  // namespace browser
