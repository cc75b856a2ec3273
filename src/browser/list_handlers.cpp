// The list's order by a click on a column title, the line of its figures, and the selected rows
// copied as text.
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/progress_box.h"
#include "browser/statement_rows.h"
#include "browser/stoppable_work.h"
#include "platform/busy_cursor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <algorithm>
#include <utility>

namespace browser {

void TFormPrincipal::showOrder(const ListOrder& order) {
    d->listedFilter.order = order;
    QHeaderView* titles = d->RxDBGrid1->horizontalHeader();
    titles->setSortIndicatorShown(!order.isDefault());
    if (!order.isDefault())
        titles->setSortIndicator(order.column, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFormPrincipal::RxDBGrid1TitleClick(int column) {
    if (d->TabConta->currentIndex() < 0) return;
    const ListOrder& shown = d->listedFilter.order;
    // A second click on the same title reverses the order.
    showOrder(ListOrder{column, shown.column == column && !shown.descending});
    std::vector<EntryKey> selected;
    for (const ListedEntry& entry : d->DS_Extratos.selectedEntries()) selected.push_back(entry.key);
    const EntryKey current = d->DS_Extratos.currentEntry();
    const int formerRow = d->DS_Extratos.currentRow();
    const int listed = d->listedFiguresRead ? d->listedFigures.count : 0;
    const platform::BusyCursor busy;
    // The same entries (the amount of a search included) in the new order; the plan reads only
    // the date and history order.
    openStatementList(d->Qry_Extratos, d->listedFilter);
    // The engine's sort already held the window: the rows up to the current entry are read with
    // the window painting in between, and with the bar and Parar when that takes long. The grid
    // shows the new order once its current entry is found, not its top row first.
    // The line's figures, one more statement, wait for the search's end rather than take a turn
    // inside it.
    d->RxDBGrid1->viewport()->setUpdatesEnabled(false);
    d->listFiguresLater.stop();
    const auto afterSearch = qScopeGuard([this] {
        d->RxDBGrid1->viewport()->setUpdatesEnabled(true);
        if (d->Qry_Extratos.isOpen()) d->listFiguresLater.start();
    });
    StoppableWhenLong search(*this, *d, listed, StoppableWhenLong::Quiet::Painting);
    d->DS_Extratos.reselect(selected, current, formerRow,
                            [&search](int rowsRead) { return search.advanced(rowsRead); });
}

namespace {

// After this long, or from this slice on, the figures show the bar and Parar: a year's figures
// (a few slices) come without a bar flashing by.
constexpr qint64 kFiguresQuietMs = 200;
constexpr int kFiguresQuietSlices = 10;
// The bar counts the period's days summed, in thousandths.
constexpr int kFiguresSteps = 1000;

const QString kFiguresStopped = QStringLiteral("Contagem interrompida (F5 conta de novo)");

}  // namespace

void TFormPrincipal::readListFigures() {
    d->listFiguresLater.stop();
    if (!d->Qry_Extratos.isOpen() || d->listedFiguresRead || d->listedFiguresStopped) return;
    PeriodFigures& figures = d->periodFigures;
    if (!figures.started()) {
        figures.start(d->listedFilter);
        d->figuresSince.start();
    }
    if (!figures.sumNext()) {
        // The next slice in the next turn, the bar once they take long, unless a long task has
        // it; once that task ended (its bar at rest, Importar back), the figures take it again.
        if (d->longTaskRunning) {
            d->figuresBarShown = false;
        } else if (figures.slicesDone() >= kFiguresQuietSlices || d->figuresSince.elapsed() >= kFiguresQuietMs) {
            if (!std::exchange(d->figuresBarShown, true) || d->P1->maximum() != kFiguresSteps)
                startProgress(*d->P1, kFiguresSteps);
            d->BtImportar->hide();
            d->BtParar->show();
            d->P1->setValue(int(figures.daysDone() * kFiguresSteps / std::max<qint64>(figures.periodDays(), 1)));
        }
        d->listFiguresLater.start();
        return;
    }
    endFiguresProgress();
    d->listedFigures = figures.figures();
    d->listedFiguresRead = true;
    showListFigures();
}

void TFormPrincipal::stopListFigures() {
    // A long task's Parar is its own.
    if (d->longTaskRunning || !d->figuresBarShown) return;
    d->listFiguresLater.stop();
    d->periodFigures.clear();
    endFiguresProgress();
    d->listedFiguresStopped = true;
    showListFigures();
}

void TFormPrincipal::endFiguresProgress() {
    if (!std::exchange(d->figuresBarShown, false) || d->longTaskRunning) return;
    restProgress(*d->P1);
    d->BtParar->hide();
    d->BtImportar->show();
}

void TFormPrincipal::showListFigures() {
    if (d->Qry_Extratos.isOpen() && d->listedFiguresStopped) {
        d->LContagem->setText(kFiguresStopped);
        return;
    }
    // Never the figures of an earlier list: the line waits for this one's.
    if (!d->Qry_Extratos.isOpen() || !d->listedFiguresRead) {
        d->LContagem->clear();
        return;
    }
    std::optional<ListFigures> selection;
    if (d->DS_Extratos.selectedCount() >= 2) selection = rowFigures(d->DS_Extratos.selectedRows());
    d->LContagem->setText(figuresLine(d->listedFigures, selection, balancesOpen()));
}

void TFormPrincipal::Atualizar1Click() {
    std::vector<EntryKey> selected;
    for (const ListedEntry& entry : d->DS_Extratos.selectedEntries()) selected.push_back(entry.key);
    const EntryKey current = d->DS_Extratos.currentEntry();
    const int formerRow = d->DS_Extratos.currentRow();
    const platform::BusyCursor busy;
    FillHistories();
    FillAccounts();
    // In its order; like every refresh, without the amount of a search.
    ApplyFilter(QString());
    d->DS_Extratos.reselect(selected, current, formerRow);
}

void TFormPrincipal::Copiar1Click() {
    const std::vector<StatementRow> rows = d->DS_Extratos.selectedRows();
    if (rows.empty()) return;
    QGuiApplication::clipboard()->setText(tabSeparatedText(statementRows(rows)));
}

}  // namespace browser
