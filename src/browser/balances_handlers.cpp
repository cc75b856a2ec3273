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
#include <algorithm>

namespace browser {
namespace {

constexpr int kClosedHeight = 45;
constexpr int kOpenHeight = 120;
constexpr int kSunkenFrame = 2;  // below the lowest control

}  // namespace

int TFormPrincipal::balancesPanelHeight(bool open) const {
    QList<const QWidget*> shown{BtImprimir, BtSaldos, Button2};
    if (open)
        for (const QLabel* label : PSaldos->findChildren<QLabel*>()) shown << label;
    int height = open ? kOpenHeight : kClosedHeight;
    for (const QWidget* control : shown) height = std::max(height, control->geometry().bottom() + 1 + kSunkenFrame);
    return height;
}

bool TFormPrincipal::balancesOpen() const { return PSaldos->panelHeight() == balancesPanelHeight(true); }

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
        PSaldos->setPanelHeight(balancesPanelHeight(false));
        BtSaldos->setText(QStringLiteral("Visualizar Saldos"));
        return;
    }
    // The login is asked at every opening; only the names it returns count, not its outcome.
    QString first, middle, last;
    ZVKUser1->Execute(first, middle, last);
    if (!totals::entitledToBalances(first, middle, AIBZVK.paramValue(QStringLiteral("user_name")))) return;
    // The panel opens only once the figures are there.
    UpdateBalances();
    PSaldos->setPanelHeight(balancesPanelHeight(true));
    BtSaldos->setText(QStringLiteral("Ocultar Saldos"));
}

}  // namespace browser
