// A read-only table; the note before a change is the tooltip of the note after it.
#include "browser/mark_history_dialog.h"

#include "browser/details_dialog.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/formatting.h"

#include <QLineEdit>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace browser {
namespace {

// Shows an entry's changes in two steps: the newest one as a sentence in the details dialog, and
// the whole list in a modal table when the clerk asks for it. The table is filled once, in its
// constructor, from changes ordered oldest first, and does not follow later ones. Each request
// therefore reads the changes again and builds a new table. Notes are flattened to one line for
// the cells and tooltips: "a", a CRLF and "b" become "a / b".
QString oneLine(const QString& note) { return QString(note).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")); }

}  // namespace

TFormHistorico::TFormHistorico(const QString& entry, const std::vector<MarkChange>& changes, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormHistorico"));
    setWindowTitle(QStringLiteral("Histórico do Registro"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(entry, this);
    title->setObjectName(QStringLiteral("LRegistro"));
    layout->addWidget(title);

    GHistorico = new QTableWidget(int(changes.size()), 5, this);
    GHistorico->setObjectName(QStringLiteral("GHistorico"));
    GHistorico->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Usuário"),
                                           QStringLiteral("Endereço"), QStringLiteral("Localizado"),
                                           QStringLiteral("Observação")});
    GHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    GHistorico->verticalHeader()->hide();
    GHistorico->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(changes.size()); ++row) {
        // Reverses the oldest-first order: of 3 changes, row 0 shows index 2 and row 2 shows index
        // 0. The row stays below the size, so the unsigned subtraction cannot wrap, and an empty
        // list skips the loop.
        const MarkChange& change = changes[changes.size() - 1 - row];
        // An unchanged mark is shown once, as only the note changed; otherwise both values appear,
        // such as "SIM → NÃO".
        const QString located = change.before.located == change.after.located
                                    ? change.after.located
                                    : QStringLiteral("%1 → %2").arg(change.before.located, change.after.located);
        const QString cells[] = {platform::formatShortDate(change.moment.date()) + u' ' +
                                     change.moment.time().toString(QStringLiteral("HH:mm:ss")),
                                 change.user, change.address, located, oneLine(change.after.note)};
        for (int column = 0; column < 5; ++column)
            GHistorico->setItem(row, column, new QTableWidgetItem(cells[column]));
        // The cell's item must already be in the table, so this follows the loop that creates the
        // items; the table owns them.
        if (change.before.note != change.after.note)
            GHistorico->item(row, 4)->setToolTip(QStringLiteral("Antes: %1").arg(oneLine(change.before.note)));
    }
    // Measured after the rows are filled, so that the widths fit the texts and not just the
    // titles.
    GHistorico->resizeColumnsToContents();
    layout->addWidget(GHistorico);

    BtFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtFechar->setObjectName(QStringLiteral("BtFechar"));
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(BtFechar, 0, Qt::AlignRight);
    resize(720, 320);
}

void offerMarkHistory(TFormDetalhes& details, fb::Query& general, const EntryKey& key) {
    const std::vector<MarkChange> changes = markChanges(general, key);
    // An entry never changed leaves the last-change line unset, but the history is offered all the
    // same.
    if (!changes.empty()) details.showLastChange(markChangeText(changes.back()));
    // The key is captured by value because the caller's may be gone by the click; the dialog and
    // the query are captured by reference and must still exist then.
    details.offerHistory([&details, &general, key] {
        platform::guarded(&details, [&] {
            TFormHistorico history(details.entry(), markChanges(general, key), &details);
            platform::dialogs().execModal(history);
        });
    });
}

}  // namespace browser
