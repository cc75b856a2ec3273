// A read-only table of the history; the selected row's entries are compared with the table only
// when it is selected, so that a long history opens at once.
#include "browser/imports_window.h"

#include "platform/application.h"
#include "platform/formatting.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace browser {
namespace {

// The order is tied to the cells built in reload(), which are read by the same index: a new title
// needs its cell at the same place, and the right-aligned range there, columns 5 to 8, must still
// cover the four counts.
const QStringList kTitles{QStringLiteral("Data"),          QStringLiteral("Usuário"), QStringLiteral("Arquivo"),
                          QStringLiteral("Contas"),        QStringLiteral("Período"), QStringLiteral("Gravados"),
                          QStringLiteral("Já existentes"), QStringLiteral("Saldos"),  QStringLiteral("Limpeza"),
                          QStringLiteral("Situação")};

// An invalid moment gives an empty text instead of a broken date.
QString moment(const QDateTime& when) {
    if (!when.isValid()) return {};
    return platform::formatShortDate(when.date()) + u' ' + when.time().toString(QStringLiteral("HH:mm"));
}

// Empty without a first date, a single date when both ends are the same day, else "first a last".
QString period(const importer::ImportRecord& record) {
    if (!record.firstDate.isValid()) return {};
    if (record.firstDate == record.lastDate) return platform::formatShortDate(record.firstDate);
    return QStringLiteral("%1 a %2").arg(platform::formatShortDate(record.firstDate),
                                         platform::formatShortDate(record.lastDate));
}

// Only an undone import gets the longer text, with who undid it, when, and how many entries that
// removed.
QString outcome(const importer::ImportRecord& record) {
    QString text = importer::outcomeText(record.outcome);
    if (record.outcome == importer::outcome::kUndone)
        text += QStringLiteral(" por %1 em %2 (%3 removidos)")
                    .arg(record.undoneBy, moment(record.undoneAt))
                    .arg(record.removed);
    return text;
}

// Done, stopped and failed imports can be undone, as the last two may have stored entries before
// they ended; with any other outcome, undone included, the button stays disabled.
bool undoable(const importer::ImportRecord& record) {
    return record.outcome == importer::outcome::kDone || record.outcome == importer::outcome::kStopped ||
           record.outcome == importer::outcome::kFailed;
}

}  // namespace

// Builds the widgets and connections but reads no data: the table stays empty until the caller
// runs reload(). The history, the state of an import's entries and the undoing all come through
// the functions in the source, so the window itself holds no query. The child widgets belong to
// the dialog, which deletes them.
TFormImportacoes::TFormImportacoes(Source source, QWidget* parent) : QDialog(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("FormImportacoes"));
    setWindowTitle(QStringLiteral("Importações"));
    auto* layout = new QVBoxLayout(this);

    GImportacoes = new QTableWidget(0, int(kTitles.size()), this);
    GImportacoes->setObjectName(QStringLiteral("GImportacoes"));
    GImportacoes->setHorizontalHeaderLabels(kTitles);
    GImportacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GImportacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GImportacoes->setSelectionMode(QAbstractItemView::SingleSelection);
    GImportacoes->verticalHeader()->hide();
    GImportacoes->horizontalHeader()->setStretchLastSection(true);
    connect(GImportacoes, &QTableWidget::itemSelectionChanged, this,
            [this] { platform::guarded(this, [this] { selectionChanged(); }); });
    layout->addWidget(GImportacoes, 1);

    LLancamentos = new QLabel(this);
    LLancamentos->setObjectName(QStringLiteral("LLancamentos"));
    layout->addWidget(LLancamentos);
    LLimpeza = new QLabel(QStringLiteral("Os lançamentos que a limpeza removeu depois de uma importação não voltam ao "
                                         "desfazê-la: a coluna Limpeza só os conta."),
                          this);
    LLimpeza->setObjectName(QStringLiteral("LLimpeza"));
    LLimpeza->setWordWrap(true);
    layout->addWidget(LLimpeza);

    auto* buttons = new QHBoxLayout;
    BtDesfazer = new QPushButton(QStringLiteral("Desfazer importação"), this);
    BtDesfazer->setObjectName(QStringLiteral("BtDesfazer"));
    // In a dialog Qt makes push buttons auto-default, so Enter could press this one; switched off
    // here and on the close button, Enter does not start an undo.
    BtDesfazer->setAutoDefault(false);
    BtFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtFechar->setObjectName(QStringLiteral("BtFechar"));
    BtFechar->setAutoDefault(false);
    buttons->addWidget(BtDesfazer);
    buttons->addStretch(1);
    buttons->addWidget(BtFechar);
    layout->addLayout(buttons);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtDesfazer, &QPushButton::clicked, this, [this] {
        platform::guarded(this, [this] {
            if (const importer::ImportRecord* record = selected()) {
                // A copy, because selected() points into imports_, which a reload replaces; the
                // undo works on a record that stays put while its questions and messages are open.
                const importer::ImportRecord chosen = *record;
                source_.undo(chosen);
                // Runs after a cancelled or refused undo too, since the callback returns normally
                // from both; the table then simply shows the history as it stands.
                reload();
            }
        });
    });
    resize(1100, 420);
}

// Reads the history again and rebuilds every row, keeping the selection on the same import by its
// id, since its row number may have changed.
void TFormImportacoes::reload() {
    // Taken before imports_ is replaced, while the table's rows still match the list; 0 stands for
    // no selection.
    const qint64 keep = selected() ? selected()->id : 0;
    // Read before the table is cleared: if this throws, the old rows and the old list remain and
    // still match each other.
    imports_ = source_.imports();
    // Clearing and selecting rows would otherwise run selectionChanged() midway, with a query for
    // the entries each time; the one call at the end takes their place.
    const QSignalBlocker quiet(GImportacoes);
    GImportacoes->clearContents();
    GImportacoes->setRowCount(int(imports_.size()));
    // The first row is the fallback when the import selected before is no longer listed, or none
    // was; -1 means an empty history, with nothing to select.
    int selectRow = imports_.empty() ? -1 : 0;
    for (int row = 0; row < int(imports_.size()); ++row) {
        const importer::ImportRecord& record = imports_[row];
        if (record.id == keep) selectRow = row;
        const QString cells[] = {moment(record.started),
                                 record.user,
                                 record.fileName,
                                 record.accounts,
                                 period(record),
                                 QString::number(record.stored),
                                 QString::number(record.duplicates),
                                 QString::number(record.balances),
                                 QString::number(record.cleanupVisanet + record.cleanupCobranca),
                                 outcome(record)};
        for (int column = 0; column < int(kTitles.size()); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column >= 5 && column <= 8) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GImportacoes->setItem(row, column, item);
        }
        // The workstation has no column of its own; it shows only as the tooltip of the date cell,
        // which the loop above has just created.
        GImportacoes->item(row, 0)->setToolTip(QStringLiteral("Estação: %1").arg(record.host));
    }
    GImportacoes->resizeColumnsToContents();
    if (selectRow >= 0) GImportacoes->selectRow(selectRow);
    selectionChanged();
}

// The result points into imports_ and holds only until the next reload; null when no row is
// selected. Whole rows are selected, so the first selected cell is enough to tell the row.
const importer::ImportRecord* TFormImportacoes::selected() const {
    const QList<QTableWidgetItem*> items = GImportacoes->selectedItems();
    if (items.isEmpty()) return nullptr;
    const int row = items.first()->row();
    return row < int(imports_.size()) ? &imports_[row] : nullptr;
}

// Brings the undo button and the label in line with the selection. The button is set first, so it
// is already right if reading the entries' state below fails.
void TFormImportacoes::selectionChanged() {
    const importer::ImportRecord* record = selected();
    BtDesfazer->setEnabled(record && undoable(*record));
    if (!record) {
        // An empty history is told apart from a list with no row selected, which leaves the label
        // blank.
        LLancamentos->setText(imports_.empty() ? QStringLiteral("Nenhuma importação registrada.") : QString());
        return;
    }
    // The state is asked for at each selection and not stored, so the label shows the entries as
    // they are now, not as they were when the list was loaded.
    LLancamentos->setText(QStringLiteral("%1 — %2").arg(
        record->fileName, importer::entriesStateText(source_.entriesState(record->id), record->removed)));
}

}  // namespace browser
