// The balances panel of the main window: opening it for entitled users and filling its figures.
#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "login/zvk_user.h"
#include "platform/formatting.h"
#include "totals/balances.h"
#include "totals/entitlement.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace browser {
namespace {

constexpr int kClosedHeight = 45;
constexpr int kOpenHeight = 120;
constexpr int kSunkenFrame = 2;  // below the lowest control

}  // namespace

int TFormPrincipal::balancesPanelHeight(bool open) const {
    QList<const QWidget*> shown{d->BtImprimir, d->BtSaldos, d->Button2};
    if (open)
        for (const QLabel* label : d->PSaldos->findChildren<QLabel*>()) shown << label;
    int height = open ? kOpenHeight : kClosedHeight;
    for (const QWidget* control : shown) height = std::max(height, control->geometry().bottom() + 1 + kSunkenFrame);
    return height;
}

bool TFormPrincipal::balancesOpen() const { return d->PSaldos->panelHeight() == balancesPanelHeight(true); }

void TFormPrincipal::closeBalances() {
    d->managerConnection.reset();
    d->PSaldos->setPanelHeight(balancesPanelHeight(false));
    d->BtSaldos->setText(QStringLiteral("Visualizar Saldos"));
    showListFigures();
}

void TFormPrincipal::limitToFailedStartup() {
    closeBalances();
    // The failure was said once: no second message from the histories due after it ("Atualizar"
    // reads them).
    d->historiesLater.stop();
    if (d->AIBZVK.connected()) return;
    const QString why = QStringLiteral(
        "Indisponível: o módulo não conseguiu conectar ao banco de dados ao iniciar. "
        "Feche o módulo e abra-o de novo.");
    for (QWidget* control : std::initializer_list<QWidget*>{d->BtImportar, d->BtSaldos, d->BtImprimir, d->BtExportar,
                                                            d->Button2, d->SpeedButton2}) {
        control->setEnabled(false);
        control->setToolTip(why);
    }
}

void TFormPrincipal::UpdateBalances() {
    // Every query runs before the first label changes: a failure leaves all five labels with
    // the figures of the last computation that succeeded.
    const QString account = selectedAccountKey();
    const totals::BalanceRow base = d->managerConnection ? totals::readBalanceRowOn(*d->managerConnection, account)
                                                         : totals::readBalanceRow(d->AIBZVK, account);
    const totals::Totals figures =
        totals::carryForward(base, d->Qry_Geral, account, d->Data1->date(), d->Data2->date());
    d->LCredito->setText(platform::formatAmount(figures.credit));
    d->LDebito->setText(platform::formatAmount(figures.debit));
    d->LBloqueado->setText(platform::formatAmount(figures.blocked));
    d->LLiberado->setText(platform::formatAmount(figures.released));
    d->LSaldoTotal->setText(platform::formatAmount(figures.total));
}

void TFormPrincipal::BtSaldosClick() {
    if (balancesOpen()) {
        closeBalances();
        return;
    }
    // The login is asked at every opening; only the names it returns count, not its outcome.
    QString first, middle, last;
    std::unique_ptr<fb::Database> own;
    d->ZVKUser1->Execute(first, middle, last, {totals::kManagersRole, &own});
    // Anyone may write GERENTE into his own record: the server's grant on the balances decides.
    const bool manager = own && totals::isManager(first, middle) && totals::mayReadBalances(*own);
    if (!manager && !totals::isAdministratorConnection(d->AIBZVK.paramValue(QStringLiteral("user_name")))) return;
    d->managerConnection = manager ? std::move(own) : nullptr;
    // The panel opens only once the figures are there.
    try {
        UpdateBalances();
    } catch (...) {
        d->managerConnection.reset();
        throw;
    }
    d->PSaldos->setPanelHeight(balancesPanelHeight(true));
    d->BtSaldos->setText(QStringLiteral("Ocultar Saldos"));
    showListFigures();
}

}  // namespace browser
