// The import and the clean-up removal, started from the window's buttons.
#include "browser/main_window.h"

#include "import/statement_import.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTabBar>

namespace browser {

void TFormPrincipal::BtImportarClick() {
    const QString path = platform::dialogs().openFile(kOpenDialogFilter, this);
    if (path.isEmpty()) return;
    importer::ImportTarget target{Tr_INSExtrato, *Qry_INSExtrato, *Qry_Geral};
    QElapsedTimer sincePaint;
    sincePaint.start();
    importer::ImportProgress progress;
    progress.started = [this](int lines) {
        P1->setMaximum(std::max(lines, 1));
        P1->setValue(0);
    };
    progress.advanced = [this, &sincePaint](int done) {
        P1->setValue(done);
        // Keeps the window painted during a long file; user input waits for the end.
        if (sincePaint.elapsed() >= 50) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    };
    importer::importStatementFile(path, target, progress);
    // Without a tab (the table was empty at start) there is no selection to clean.
    if (TabConta->currentIndex() >= 0) Button1Click();
    FillHistories();
    FillAccounts();
    ApplyFilter(QString());
    P1->setValue(0);
    platform::dialogs().showMessage(platform::MessageKind::Information, QStringLiteral("Importação Concluída."), this);
}

void TFormPrincipal::Button1Click() {
    importer::cleanupRemoval(*Qry_Geral, {selectedAccountKey(), Data1->date(), Data2->date()});
}

}  // namespace browser
