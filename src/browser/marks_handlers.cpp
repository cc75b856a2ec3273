// Marking the selected entries of the list as located, or not, at once.
#include "browser/entry_marks.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/mark_dialog.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"

namespace browser {
namespace {

// Applies one action to every selected entry, then restores the clerk's place in the list. Marking
// asks for a note first, and a cancelled dialog leaves everything untouched; unmarking goes ahead
// without asking, with an empty note. The list is filtered again after the change, so the
// selection has to be put back by key.
void markSelected(TFormPrincipal& window, TFormPrincipalPrivate& d, MarkAction action) {
    const std::vector<ListedEntry> entries = d.DS_Extratos.selectedEntries();
    if (entries.empty()) return;
    QString note;
    if (action == MarkAction::Locate) {
        TFormMarcar dialog(&window);
        dialog.setCount(int(entries.size()));
        if (platform::dialogs().execModal(dialog) != QDialog::Accepted) return;
        note = noteForStorage(dialog.note());
    }
    // Taken before ApplyFilter, while the model still describes the list the clerk was looking at.
    const EntryKey current = d.DS_Extratos.currentEntry();
    const int formerRow = d.DS_Extratos.currentRow();
    MarkResult result;
    {
        const platform::BusyCursor busy;
        result = markEntries(d.Qry_Geral, entries, action, note);
        window.ApplyFilter(QString());
        std::vector<EntryKey> keys;
        keys.reserve(entries.size());
        for (const ListedEntry& entry : entries) keys.push_back(entry.key);
        d.DS_Extratos.reselect(keys, current, formerRow);
    }
    // Outside the block above, so the busy cursor is gone before the message waits for the clerk.
    platform::dialogs().showMessage(platform::MessageKind::Information, markResultMessage(result, action), &window);
}

}  // namespace

void TFormPrincipal::MarcarLocalizado1Click() { markSelected(*this, *d, MarkAction::Locate); }

void TFormPrincipal::Desmarcar1Click() { markSelected(*this, *d, MarkAction::Unlocate); }

}  // namespace browser
