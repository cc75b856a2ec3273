// The details dialog of the main window: the current entry's mark and note, written at once.
#include "browser/details_dialog.h"
#include "browser/entry_details.h"
#include "browser/main_window.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>

namespace browser {

void TFormPrincipal::Detalhes1Click() {
    TFormDetalhes dialog(this);
    const EntryDetails stored = currentEntryDetails(*Qry_Extratos);
    dialog.CLocalizar->setEditText(stored.located);
    dialog.setNote(noteForDisplay(stored.note));
    if (platform::dialogs().execModal(dialog) != QDialog::Accepted) return;

    // Without an account tab the list is empty and the key all null: no row can match.
    const QVariant account = TabConta->currentIndex() >= 0 ? QVariant(selectedAccountKey()) : QVariant();
    updateEntryDetails(Tr_Geral, *Qry_Geral, currentEntryKey(*Qry_Extratos, account),
                       {dialog.CLocalizar->currentText(), noteForStorage(dialog.MObs->toPlainText())});
    ApplyFilter(QString());
}

}  // namespace browser
