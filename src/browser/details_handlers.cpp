// The details dialog of the main window: the current entry's mark and note, written at once.
#include "browser/details_dialog.h"
#include "browser/entry_details.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/mark_history_dialog.h"
#include "browser/statement_columns.h"
#include "browser/statement_model.h"
#include "platform/application.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"

#include <optional>

namespace browser {
namespace {

// Date, document, history and amount, as the grid shows them.
QString entryDescription(const StatementModel& list) {
    if (list.currentRow() < 0) return {};
    QStringList parts;
    for (int column : {ColData, ColDocumento, ColHistorico, ColValor}) parts << list.currentText(column).trimmed();
    return parts.join(QStringLiteral("  –  "));
}

}  // namespace

void TFormPrincipal::Detalhes1Click() {
    TFormDetalhes dialog(this);
    const EntryKey key = d->DS_Extratos.currentEntry();
    const int row = d->DS_Extratos.currentRow();
    const EntryDetails opened = d->DS_Extratos.currentDetails();
    dialog.setEntry(entryDescription(d->DS_Extratos));
    dialog.setLocated(opened.located);
    dialog.setNote(noteForDisplay(opened.note));
    if (row < 0) {
        // An empty list: there is nothing to write.
        if (platform::dialogs().execModal(dialog) == QDialog::Accepted) ApplyFilter(QString());
        return;
    }
    if (d->historyTables.of(d->AIBZVK).marks) offerMarkHistory(dialog, d->Qry_Geral, key);
    // Until the entry is saved or the clerk gives up, the dialog comes back with what was typed.
    bool saved = false;
    bool listOutdated = false;
    while (platform::dialogs().execModal(dialog) == QDialog::Accepted) {
        const EntryDetails edited{dialog.located(), noteForStorage(dialog.note())};
        std::optional<SaveOutcome> outcome;
        platform::guarded(this, [&] { outcome = updateEntryDetails(d->Qry_Geral, key, opened, edited); });
        if (!outcome) continue;  // the exception handler has shown why
        saved = *outcome == SaveOutcome::Saved;
        if (saved) break;
        platform::dialogs().showMessage(platform::MessageKind::Error,
                                        *outcome == SaveOutcome::Changed ? kEntryChangedMessage : kEntryGoneMessage,
                                        this);
        // Reopening must show the other user's values, not the list's old ones.
        listOutdated = true;
    }
    if (!saved && !listOutdated) return;
    ApplyFilter(QString());
    const platform::BusyCursor busy;
    if (!d->DS_Extratos.setCurrentEntry(key)) d->DS_Extratos.setCurrentNear(row);
}

}  // namespace browser
