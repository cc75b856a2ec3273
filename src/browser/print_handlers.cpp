// The statement report of the list as it stands, with the panel's figures.
#include "browser/main_window.h"
#include "browser/main_window_p.h"

#include "browser/aligned_panel.h"
#include "browser/stoppable_work.h"
#include "firebird/query.h"
#include "report/listed_rows.h"
#include "report/statement_printing.h"
#include "report/statement_report.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>

namespace browser {
namespace {

// The rows the read-ahead has not brought yet, the window's bar counting them and "Parar"
// listened to: the report prints the whole list or nothing. False when stopped.
bool readWholeList(TFormPrincipal& window, TFormPrincipalPrivate& d) {
    fb::Query& list = d.Qry_Extratos;
    if (!list.isOpen() || list.allFetched()) return true;
    StoppableWork work(window, d);
    work.started(std::max(d.listedFigures.count, list.rowCount()));
    QElapsedTimer sinceBreath;
    sinceBreath.start();
    while (!list.allFetched() && list.fetchMore()) {
        if (sinceBreath.elapsed() < 50) continue;
        work.advanced(list.rowCount());
        work.breathe();
        if (work.stopRequested()) return false;
        sinceBreath.restart();
    }
    return true;
}

}  // namespace

using report::TFormImprimir;

void TFormPrincipal::BtImprimirClick() {
    if (!readWholeList(*this, *d)) return;
    d->DS_Extratos.fetchAll();  // announces the rows read here to the grid
    TFormImprimir form;
    const QString account = d->TabConta->currentIndex() >= 0 ? selectedAccountKey() : QString();
    fillStatementReport(form, account, d->Data1->date(), d->Data2->date(), d->LCredito->text(), d->LDebito->text(),
                        d->LBloqueado->text(), balancesOpen());
    previewReport(form, report::listedRows(d->Qry_Extratos), std::size_t(d->Qry_Extratos.rowCount()), this);
}

}  // namespace browser
