// The main window by keyboard and for screen readers: shortcuts shown in the tooltips, a
// Portuguese accessible name on every control, the tab order from the top left.
#include "browser/aligned_panel.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/radio_group.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace browser {
namespace {

// Captions stay as they are (no "&"): the keys are the buttons' shortcuts, named in the tooltip.
void keyFor(QAbstractButton* button, const QKeySequence& keys, const QString& what) {
    // The shortcut clicks the button, so it works only while the button is visible and enabled.
    // Setting the caption again later would drop it, because QAbstractButton::setText replaces the
    // shortcut with the mnemonic of the new text, or with none.
    button->setShortcut(keys);
    // NativeText writes the keys as the platform names them, for instance "Imprime a lista
    // (Ctrl+P)".
    button->setToolTip(QStringLiteral("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText)));
}

}  // namespace

// Runs once the controls, Label1, Label2 and the four actions named below exist, since it goes
// through their pointers without a check.
void TFormPrincipal::setUpKeyboard() {
    keyFor(d->BtImportar, QKeySequence(Qt::CTRL | Qt::Key_I), QStringLiteral("Importa um extrato do banco"));
    keyFor(d->SpeedButton2, QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("Procura um documento na lista"));
    keyFor(d->BtImprimir, QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Imprime a lista"));
    keyFor(d->Button2, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
           QStringLiteral("Lista só os lançamentos de um valor"));
    keyFor(d->BtExportar, QKeySequence(Qt::CTRL | Qt::Key_E), QStringLiteral("Salva a lista numa planilha"));
    d->BtSaldos->setToolTip(QStringLiteral("Totais e saldos da conta no período"));
    // F5 belongs to an action rather than to a button, so it goes through windowAction instead of
    // keyFor.
    d->Atualizar1 = windowAction(nullptr, "Atualizar1", QStringLiteral("Atualizar"), QKeySequence(Qt::Key_F5));
    // Reads the shortcuts the actions already have, so these must be set beforehand. An action
    // without one keeps its tooltip, which would otherwise end in empty parentheses.
    for (QAction* action : {d->Detalhes1, d->MarcarLocalizado1, d->Desmarcar1, d->Copiar1})
        if (!action->shortcut().isEmpty())
            action->setToolTip(
                QStringLiteral("%1 (%2)").arg(action->text(), action->shortcut().toString(QKeySequence::NativeText)));

    const std::pair<QWidget*, const char*> names[] = {
        {d->BtImportar, "Importar extrato"},
        {d->BtParar, "Parar"},
        {d->P1, "Progresso"},
        {d->Data1, "Data inicial do período"},
        {d->Data2, "Data final do período"},
        {d->CAgrupamento, "Histórico"},
        {d->SpeedButton2, "Localizar documento na lista"},
        {d->RSituacao, "Situação"},
        {d->TabConta, "Contas"},
        {d->RxDBGrid1, "Lançamentos"},
        {d->LContagem, "Quantidade e somas dos lançamentos"},
        {d->BtImprimir, "Imprimir"},
        {d->BtSaldos, "Saldos"},
        {d->Button2, "Localizar por valor"},
        {d->BtExportar, "Exportar"},
        {d->LValor, "Valor procurado"},
        {d->Button1, "Limpar"},
        {d->LCredito, "Total de crédito"},
        {d->LDebito, "Total de débito"},
        {d->LLiberado, "Saldo liberado"},
        {d->LBloqueado, "Saldo bloqueado"},
        {d->LSaldoTotal, "Saldo total"},
    };
    // The names are plain char literals with accents, so they are decoded as UTF-8; read as
    // Latin-1, "Histórico" would come out garbled.
    for (const auto& [control, name] : names) control->setAccessibleName(QString::fromUtf8(name));
    // The buddy ties each caption to its date field, a relation that assistive tools can read as
    // well as the name set above.
    d->Label1->setBuddy(d->Data1);
    d->Label2->setBuddy(d->Data2);

    // From the top left, row by row, as the screen reads.
    const QList<QWidget*> order{d->BtImportar,   d->Data1,     d->Data2,    d->CAgrupamento,
                                d->SpeedButton2, d->RSituacao, d->TabConta, d->RxDBGrid1,
                                d->BtImprimir,   d->BtSaldos,  d->Button2,  d->BtExportar};
    // Each call places the second control right after the first, so the pairs must be linked from
    // front to back: BtImportar to Data1, then Data1 to Data2, up to BtExportar. A new control
    // goes into the list at its place on the screen.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace browser
