// The main window's state: its database components and controls, for the window's own files
// (main_window.cpp and the *_handlers.cpp beside it) only.
#pragma once

#include "browser/filter_query.h"
#include "browser/list_figures.h"
#include "browser/read_ahead.h"
#include "browser/statement_model.h"
#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "store/history_tables.h"
#include "store/table_indexes.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableView;
class QToolButton;

namespace login {
class TZVKUser;
}
namespace scaling {
class TCoreRes;
}

namespace browser {

class AlignedPanel;
class RadioGroup;
class TitleDrag;

struct TFormPrincipalPrivate {
    // `window` is the components' QObject parent (their names reach the error log and tests);
    // they are destroyed here, in the reverse order of their declaration, before the window's
    // children.
    explicit TFormPrincipalPrivate(QObject* window);

    // Database components, each declared after what it uses.
    fb::Database AIBZVK;
    fb::Transaction Tr_INSExtrato{AIBZVK};
    fb::Transaction Tr_Extratos{AIBZVK};
    fb::Transaction Tr_Geral{AIBZVK};
    fb::Query Qry_INSExtrato;
    fb::Query Qry_Extratos;
    fb::Query Qry_Contagem;  // the list's count and sums, on the list's transaction
    fb::Query Qry_Geral;
    // While the balances panel is open for a manager: his own login's connection, whose rights
    // read the balance row (the module's own user may have none).
    std::unique_ptr<fb::Database> managerConnection;
    StatementModel DS_Extratos;
    // Reads the rest of the list in idle time, so that a search finds it in memory.
    ListReadAhead listReadAhead;
    // The indexes the lists and the statement list can use, read once per attachment.
    store::TableIndexCache tableIndexes;
    // The optional history tables the database has, read once per attachment.
    store::HistoryTableCache historyTables;
    // The filter of the list shown, its order included: a sort reopens it in another order.
    StatementFilter listedFilter;
    // The whole list's count and sums, summed a slice of the period per turn of the event loop
    // from the turn after it opened, so that the grid paints first and the window answers
    // meanwhile; all zero, and not `listedFiguresRead`, while they are due, once the list closed
    // or once the clerk stopped them (`listedFiguresStopped`).
    ListFigures listedFigures;
    bool listedFiguresRead = false;
    bool listedFiguresStopped = false;
    QTimer listFiguresLater;
    // The start-up's history list, due once the window has painted.
    QTimer historiesLater;
    PeriodFigures periodFigures;
    // Since the first slice: the bar and Parar show once the figures take long.
    QElapsedTimer figuresSince;
    bool figuresBarShown = false;
    // A long task (an import, a search) has the bar and Parar: the figures leave both to it.
    bool longTaskRunning = false;
    // The figures line follows the selection once per turn of the event loop, not at every
    // step of Shift+arrows over a long selection.
    QTimer selectionFiguresLater;

    // Top panel.
    AlignedPanel* FlatPanel2 = nullptr;
    QPushButton* BtImportar = nullptr;
    QPushButton* BtParar = nullptr;        // in Importar's place while an import runs
    QPushButton* BtImportacoes = nullptr;  // the import history, where the database keeps it
    QProgressBar* P1 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* Data1 = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* Data2 = nullptr;
    QComboBox* CAgrupamento = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    RadioGroup* RSituacao = nullptr;

    // Accounts and the list.
    QTabBar* TabConta = nullptr;
    QTableView* RxDBGrid1 = nullptr;
    TitleDrag* titleDrag = nullptr;  // widths set by the clerk's mouse on the titles
    // The scaling the grid's fixed widths were drawn under: 1 until the window is scaled.
    double gridFactor = 1.0;
    QMenu* PopupMenu1 = nullptr;
    QAction* Detalhes1 = nullptr;
    QAction* MarcarLocalizado1 = nullptr;  // the selected entries, Ctrl+L
    QAction* Desmarcar1 = nullptr;         // Ctrl+Shift+L
    QAction* Copiar1 = nullptr;            // the selected rows as text, Ctrl+C in the grid
    QAction* Atualizar1 = nullptr;         // F5

    // Balances panel.
    AlignedPanel* PSaldos = nullptr;
    QPushButton* BtImprimir = nullptr;
    QPushButton* BtSaldos = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BtExportar = nullptr;  // the list to a spreadsheet, Ctrl+E
    QLabel* LValor = nullptr;           // the amount the list is narrowed to, beside Button2
    QLabel* LContagem = nullptr;        // under the grid: counts, and sums while the balances panel is open
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LCredito = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LDebito = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* LLiberado = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LBloqueado = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* LSaldoTotal = nullptr;

    // Non-visual components.
    static const QString kOpenDialogFilter;  // OpenDialog1's filter
    login::TZVKUser* ZVKUser1 = nullptr;
    scaling::TCoreRes* CoreRes1 = nullptr;
};

}  // namespace browser
