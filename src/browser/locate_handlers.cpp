// The two search aids of the main window: a document in the list, the entries of one amount.
#include "browser/locate.h"
#include "browser/main_window.h"
#include "browser/main_window_p.h"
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
        // A long list is read to its end when the document is near it or missing.
        const platform::BusyCursor busy;
        d->DS_Extratos.setCurrentToFirst();
        const int row = findDocument(d->Qry_Extratos, documentKey(typed));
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
