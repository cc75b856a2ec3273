// The list of every change of one entry's mark and note, from the details dialog's "Histórico".
#pragma once

#include "browser/mark_history.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTableWidget;

namespace fb {
class Query;
}

namespace browser {

class TFormDetalhes;

class TFormHistorico : public QDialog {
    Q_OBJECT
public:
    TFormHistorico(const QString& entry, const std::vector<MarkChange>& changes, QWidget* parent = nullptr);

    QTableWidget* GHistorico;  // one row per change, newest first
    QPushButton* BtFechar;
};

}  // namespace browser

namespace browser {

// Shows the entry's last change in `details` and lets its "Histórico" list them all, read on
// `general` (which must outlive the dialog).
void offerMarkHistory(TFormDetalhes& details, fb::Query& general, const EntryKey& key);

}  // namespace browser
