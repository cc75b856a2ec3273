// The module's main window: filter controls, the statement grid, the balances panel, and the
// database components every handler uses, all of them in main_window_p.h. Its handlers live in
// files named after what they do, each delegating to its subsystem:
//   main_window.cpp        building the controls, the filter (Data1Change, TabContaChange), the
//                          history list and the account tabs, scaling, the exception handler
//   import_handlers.cpp    BtImportarClick (the import), Button1Click (the clean-up removal),
//                          BtImportacoesClick (the import history and its undo)
//   balances_handlers.cpp  BtSaldosClick, the panel's heights and its figures
//   details_handlers.cpp   Detalhes1Click (the entry's mark and note)
//   marks_handlers.cpp     MarcarLocalizado1Click, Desmarcar1Click (the selected entries' marks)
//   list_handlers.cpp      RxDBGrid1TitleClick (the list's order), Copiar1Click (rows as text),
//                          Atualizar1Click (F5)
//   keyboard.cpp           shortcuts, accessible names, tab order
//   locate_handlers.cpp    SpeedButton2Click (a document), Button2Click (an amount)
//   print_handlers.cpp     BtImprimirClick (the statement report)
//   export_handlers.cpp    BtExportarClick (the list to a spreadsheet)
//   column_width_handlers.cpp  RxDBGrid1ColumnResized (the widths the clerk set, kept per user)
#pragma once

#include "platform/app_error.h"

#include <QDate>
#include <QWidget>
#include <memory>

class QAction;
class QKeySequence;
class QMenu;

namespace scaling {
class TCoreRes;
}
namespace store {
struct TableIndexes;
}

namespace browser {

struct ListOrder;
struct StatementFilter;
struct TFormPrincipalPrivate;

class TFormPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget* parent = nullptr);
    ~TFormPrincipal() override;
    Q_DISABLE_COPY_MOVE(TFormPrincipal)

    // The period of the date pickers, set without running the list.
    void showPeriod(QDate from, QDate to);
    // Every entry of the account's tab over the period, whatever history or situation was chosen.
    void showAccountEntries(const QString& accountKey, QDate from, QDate to);
    // Attaches the window's connection with exactly these two credential lines (the scalar
    // queries clone them for their own connections).
    void openDatabase(const QString& databaseName, const QString& userName, const QString& password);
    // Scales the controls from the design resolution to the screen.
    void ScaleToScreen();
    // Refill the history list and the account tabs from the table, keeping the selections.
    void FillHistories();
    void FillAccounts();
    // At start-up: "Todos" at once, the histories in the turn of the event loop after the
    // window has painted (or sooner, when the clerk opens the list or refreshes).
    void FillHistoriesLater();
    // Reruns the list for the filter controls' state; `amount` as the search by value passes it.
    void ApplyFilter(const QString& amount);

    // The balances panel is 45 high closed and 120 open in the 800 x 600 layout, or taller where the
    // controls scaled to the screen would not fit: closed it must still show its row of
    // buttons, open every figure.
    int balancesPanelHeight(bool open) const;
    // Open exactly when the panel has its open height.
    bool balancesOpen() const;
    // The closed height and the caption that opens it again.
    void closeBalances();
    // After a failed start-up: the balances panel closed and, without a connection, every button
    // that needs the database disabled, its tooltip saying why.
    void limitToFailedStartup();

signals:
    // The window is about to be released (the host's container may drop it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TFormPrincipalPrivate> d;

    // Handlers.
    void Data1Change();
    void TabContaChange();
    void BtImportarClick();
    void Button1Click();
    void BtImportacoesClick();
    void BtSaldosClick();
    void Detalhes1Click();
    void MarcarLocalizado1Click();
    void Desmarcar1Click();
    void RxDBGrid1TitleClick(int column);
    void Copiar1Click();
    // F5: the tabs, histories and list as the table now stands, same entries selected, same order.
    void Atualizar1Click();
    // One slice of the figures of the list as it opened; once all are in, the line under the
    // grid. The bar and Parar while they take long; Parar leaves the line saying so.
    void readListFigures();
    void stopListFigures();
    void endFiguresProgress();
    // The line under the grid, for the list and the selection as they stand.
    void showListFigures();
    // The order the next list takes, shown on the grid's titles.
    void showOrder(const ListOrder& order);
    void SpeedButton2Click();
    void Button2Click();
    void BtImprimirClick();
    void BtExportarClick();
    // A border the clerk dragged: the width is kept for his next windows.
    void RxDBGrid1ColumnResized(int column, int width);
    // The widths the clerk kept, over those of the layout, under the grid's scaling.
    void restoreColumnWidths();

    StatementFilter currentFilter(const QString& amount) const;
    // The caption of the selected account tab; IndexError without one.
    QString selectedAccountKey() const;
    // Reads the balance row, rolls it forward and writes the five figures.
    void UpdateBalances();
    const store::TableIndexes& tableIndexes();
    // The application's exception handler while this window lives.
    void AppException(const platform::AppError& error);
    // The focused component's name, empty when no control of this window has the focus.
    QString activeControlName() const;

    void FormCreate();
    void FormClose();
    void buildTopPanel();
    void buildList();
    void buildBalancesPanel();
    // Row heights, column widths and the titles' font for the grid's font: those of the 800 x 600
    // layout and its 8-point font, or scaled by `scaling` as the other controls were.
    void fitGridToFont(const scaling::TCoreRes* scaling = nullptr);
    void connectHandlers();
    // Shortcuts and their tooltips, accessible names, the tab order.
    void setUpKeyboard();
    // An action of the whole window with its keys, also offered in `menu` when given.
    QAction* windowAction(QMenu* menu, const char* name, const QString& text, const QKeySequence& keys);
    // Runs a handler body so that any failure ends in AppException.
    template <class F>
    void handler(F&& body);
    // The start-up's history list, when it is still due.
    void fillDueHistories();
};

}  // namespace browser
