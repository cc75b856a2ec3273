// "Importações": the import history, newest first, with "Desfazer importação" for the selected
// one. What it reads and what an undo does come from the main window, which owns the database.
#pragma once

#include "import/import_history.h"
#include "import/import_undo.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace browser {

class TFormImportacoes : public QDialog {
    Q_OBJECT
public:
    struct Source {
        std::function<std::vector<importer::ImportRecord>()> imports;
        std::function<importer::ImportEntriesState(qint64 id)> entriesState;
        // Asks, undoes and says what it did; the list is read again afterwards.
        std::function<void(const importer::ImportRecord&)> undo;
    };

    TFormImportacoes(Source source, QWidget* parent = nullptr);

    // Reads the list again, keeping the selected import where it is still listed.
    void reload();
    const std::vector<importer::ImportRecord>& imports() const { return imports_; }

    QTableWidget* GImportacoes;
    QLabel* LLancamentos;  // what became of the selected import's entries
    QLabel* LLimpeza;
    QPushButton* BtDesfazer;
    QPushButton* BtFechar;

private:
    void selectionChanged();
    const importer::ImportRecord* selected() const;

    Source source_;
    std::vector<importer::ImportRecord> imports_;
};

}  // namespace browser
