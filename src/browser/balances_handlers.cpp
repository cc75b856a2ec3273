// The balances panel of the main window: opening it for entitled users and filling its figures.
#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "login/zvk_user.h"
#include "platform/formatting.h"
#include "totals/balances.h"
#include "totals/entitlement.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace browser {
namespace {

constexpr int kClosedHeight = 45;
constexpr int kOpenHeight = 120;

}  // namespace

bool TFormPrincipal::balancesOpen() const { return PSaldos->panelHeight() == kOpenHeight; }

void TFormPrincipal::UpdateBalances() {
    // Every query runs before the first label changes: a failure leaves all five labels with
    // the figures of the last computation that succeeded.
    const totals::Totals figures =
        totals::computeBalances(AIBZVK, *Qry_Geral, selectedAccountKey(), Data1->date(), Data2->date());
    LCredito->setText(platform::formatAmount(figures.credit));
    LDebito->setText(platform::formatAmount(figures.debit));
    LBloqueado->setText(platform::formatAmount(figures.blocked));
    LLiberado->setText(platform::formatAmount(figures.released));
    LSaldoTotal->setText(platform::formatAmount(figures.total));
}

void TFormPrincipal::BtSaldosClick() {
    if (balancesOpen()) {
        PSaldos->setPanelHeight(kClosedHeight);
        BtSaldos->setText(QStringLiteral("Visualizar Saldos"));
        return;
    }
    // The login is asked at every opening; only the names it returns count, not its outcome.
    QString first, middle, last;
    ZVKUser1->Execute(first, middle, last);
    if (!totals::entitledToBalances(first, middle, AIBZVK.paramValue(QStringLiteral("user_name")))) return;
    // The panel opens only once the figures are there.
    UpdateBalances();
    PSaldos->setPanelHeight(kOpenHeight);
    BtSaldos->setText(QStringLiteral("Ocultar Saldos"));
}

}  // namespace browser
