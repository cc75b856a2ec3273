// The two search aids of the main window: a document in the list, the entries of one amount.
#include "browser/locate.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/stoppable_work.h"
#include "browser/text_pad.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/formatting.h"

#include <QLabel>

namespace browser {

void TFormPrincipal::SpeedButton2Click() {
    QString typed;
    if (!platform::dialogs().inputQuery(QStringLiteral("Localizar Documento"),
                                        QStringLiteral("Especifique um documento"), typed, this,
                                        QStringLiteral("Documento")))
        return;
    {
        // A long list is read to its end when the document is near it or missing: a search that
        // takes long shows how far it got and can be stopped.
        const platform::BusyCursor busy;
        d->DS_Extratos.setCurrentToFirst();
        // The count, when the line's figures have come; a busy bar until then.
        StoppableWhenLong search(*this, *d, d->listedFiguresRead ? d->listedFigures.count : 0);
        const int row = findDocument(d->Qry_Extratos, documentKey(typed),
                                     [&search](int rowsRead) { return search.advanced(rowsRead); });
        if (search.stopped()) return;
        if (row >= 0 && d->DS_Extratos.setCurrentEntry(d->DS_Extratos.entryAt(row))) return;
    }
    platform::dialogs().showMessage(platform::MessageKind::Information, QStringLiteral("Documento não encontrado."),
                                    this);
}

void TFormPrincipal::Button2Click() {
    QString typed;
    if (!platform::dialogs().inputQuery(QStringLiteral("Localizar"),
                                        QStringLiteral("Especifique o Valor: (Formato: 1.234,56)"), typed, this))
        return;
    const QString amount = filterAmount(typed);
    ApplyFilter(amount);
    if (amount.isEmpty()) return;
    // Until the next refresh the clerk sees why the list is short, or empty.
    const QString shown = platform::formatAmount(amount.toDouble());
    d->LValor->setText(QStringLiteral("Valor: %1").arg(shown));
    if (d->DS_Extratos.currentRow() < 0)
        platform::dialogs().showMessage(platform::MessageKind::Information,
                                        noEntryOfAmountMessage(shown, currentFilter(amount).situation), this);
}

}  // namespace browser
