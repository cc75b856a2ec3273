// The module's main window: filter controls, the statement grid, the balances panel, and the
// database components every handler uses.
#pragma once

#include "firebird/database.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "platform/app_error.h"
#include "store/table_indexes.h"

#include <QWidget>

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
class ListReadAhead;
class RadioGroup;
class StatementModel;
struct StatementFilter;

class TFormPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget* parent = nullptr);
    ~TFormPrincipal() override;

    // Database components; declared before the controls that show their data.
    fb::Database AIBZVK;
    fb::Transaction Tr_INSExtrato{AIBZVK};
    fb::Transaction Tr_Extratos{AIBZVK};
    fb::Transaction Tr_Geral{AIBZVK};
    fb::Query* Qry_INSExtrato;
    fb::Query* Qry_Extratos;
    fb::Query* Qry_Geral;
    StatementModel* DS_Extratos;
    // Reads the rest of the list in idle time, so that a search finds it in memory.
    ListReadAhead* listReadAhead;

    // Top panel.
    AlignedPanel* FlatPanel2;
    QPushButton* BtImportar;
    QPushButton* BtParar;  // in Importar's place while an import runs
    QProgressBar* P1;
    QLabel* Label1;
    QDateEdit* Data1;
    QLabel* Label2;
    QDateEdit* Data2;
    QComboBox* CAgrupamento;
    QToolButton* SpeedButton2;
    RadioGroup* RSituacao;

    // Accounts and the list.
    QTabBar* TabConta;
    QTableView* RxDBGrid1;
    QMenu* PopupMenu1;
    QAction* Detalhes1;

    // Balances panel.
    AlignedPanel* PSaldos;
    QPushButton* BtImprimir;
    QPushButton* BtSaldos;
    QPushButton* Button2;
    QLabel* LValor;  // the amount the list is narrowed to, beside Button2
    QPushButton* Button1;
    QLabel* Label3;
    QLabel* LCredito;
    QLabel* Label4;
    QLabel* LDebito;
    QLabel* Label7;
    QLabel* LLiberado;
    QLabel* Label5;
    QLabel* LBloqueado;
    QLabel* Label8;
    QLabel* LSaldoTotal;

    // Non-visual components.
    static const QString kOpenDialogFilter;  // OpenDialog1's filter
    login::TZVKUser* ZVKUser1 = nullptr;
    scaling::TCoreRes* CoreRes1 = nullptr;

    // The list for the filter controls' state; `amount` as the search by value passes it.
    void ApplyFilter(const QString& amount);
    StatementFilter currentFilter(const QString& amount) const;
    // The caption of the selected account tab; IndexError without one.
    QString selectedAccountKey() const;

    // Handlers.
    void Data1Change();
    void TabContaChange();
    void BtImportarClick();
    void Button1Click();
    void BtSaldosClick();
    void Detalhes1Click();
    void SpeedButton2Click();
    void Button2Click();
    void BtImprimirClick();

    // The balances panel is 45 high closed and 120 open, as designed, or taller where the
    // controls scaled to the screen would not fit: closed it must still show its row of
    // buttons, open every figure.
    int balancesPanelHeight(bool open) const;
    // Open exactly when the panel has its open height.
    bool balancesOpen() const;
    // Reads the balance row, rolls it forward and writes the five figures.
    void UpdateBalances();
    // Scales the controls from the design resolution to the screen.
    void ScaleToScreen();

    // Refills the history list and the account tabs from the table.
    void FillHistories();
    void FillAccounts();
    // The indexes the lists and the statement list can use, read once per attachment.
    const store::TableIndexes& tableIndexes() { return tableIndexes_.of(AIBZVK); }

    // The application's exception handler while this window lives.
    void AppException(const platform::AppError& error);
    // The focused component's name, empty when no control of this window has the focus.
    QString activeControlName() const;

signals:
    // The window is about to be released (the host's container may drop it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    store::TableIndexCache tableIndexes_;

    void FormCreate();
    void FormClose();
    void buildTopPanel();
    void buildList();
    void buildBalancesPanel();
    // Row heights, column widths and the titles' font for the grid's font: as designed, or
    // scaled by `scaling` as the other controls were.
    void fitGridToFont(const scaling::TCoreRes* scaling = nullptr);
    void connectHandlers();
    // Runs a handler body so that any failure ends in AppException.
    template <class F>
    void handler(F&& body);
};

}  // namespace browser
