// The import and the clean-up removal, started from the window's buttons.
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/stoppable_work.h"

#include "browser/imports_window.h"
#include "firebird/error.h"
#include "import/account_locks.h"
#include "import/bbt_reader.h"
#include "import/cleanup_removal.h"
#include "import/import_history.h"
#include "import/import_summary.h"
#include "import/import_undo.h"
#include "import/ofx_reader.h"
#include "import/ofx_summary.h"
#include "import/statement_import.h"
#include "platform/dialogs.h"
#include "totals/balances.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <memory>
#include <optional>

namespace browser {
namespace {

const QString kImportFolderKey = QStringLiteral("importacao/pasta");

// The import's callbacks over the window's stoppable work: the bar counts lines, the window
// breathes between batches.
class ImportInProgress {
public:
    ImportInProgress(TFormPrincipal& window, TFormPrincipalPrivate& controls)
        : bar_(*controls.P1), work_(window, controls) {}
    ~ImportInProgress() {
        // A busy bar gets its range back before the bar rests.
        if (bar_.maximum() == 0) bar_.setMaximum(1);
    }
    Q_DISABLE_COPY_MOVE(ImportInProgress)

    importer::ImportProgress progress() {
        importer::ImportProgress progress;
        progress.started = [this](int lines) { work_.started(lines); };
        progress.advanced = [this](int line) { work_.advanced(line); };
        progress.betweenBatches = [this] { work_.breathe(); };
        progress.stopRequested = [this] { return work_.stopRequested(); };
        return progress;
    }

    // While an OFX file is checked, before the import: the bar counts bytes, and the window
    // breathes every few dozen milliseconds so that Parar answers.
    importer::ReadingProgress reading() {
        importer::ReadingProgress progress;
        progress.advanced = [this](qint64 done, qint64 total) {
            if (!breathed_.isValid()) work_.started(1000);
            work_.advanced(total > 0 ? int(done * 1000 / total) : 0);
            if (!breathed_.isValid() || breathed_.elapsed() >= 30) {
                work_.breathe();
                breathed_.start();
            }
        };
        progress.stopRequested = [this] { return work_.stopRequested(); };
        return progress;
    }

    // While a statement file is read whole before its lines are counted (its hash, its
    // encoding): a busy bar, and the window breathes as for an OFX file.
    importer::ReadingProgress readingUncounted() {
        importer::ReadingProgress progress;
        progress.advanced = [this](qint64, qint64) {
            if (!breathed_.isValid()) bar_.setRange(0, 0);
            if (!breathed_.isValid() || breathed_.elapsed() >= 30) {
                work_.breathe();
                breathed_.start();
            }
        };
        progress.stopRequested = [this] { return work_.stopRequested(); };
        return progress;
    }

private:
    QProgressBar& bar_;
    StoppableWork work_;
    QElapsedTimer breathed_;
};

// Tabs, histories and list as the table now stands.
void refreshAfterImport(TFormPrincipal& window) {
    window.FillHistories();
    window.FillAccounts();
    window.ApplyFilter(QString());
}

// The account and period the window shows.
importer::CleanupSelection selectedPeriod(const QString& account, const TFormPrincipalPrivate& controls) {
    return {account, controls.Data1->date(), controls.Data2->date()};
}

// Asks first; a lock or a concurrent change leaves everything as it was and says so.
void undoImport(TFormPrincipal& window, TFormPrincipalPrivate& controls, const importer::ImportRecord& record) {
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &window;
    if (!platform::dialogs().askQuestion(importer::undoQuestion(record.fileName, record.stored),
                                         QStringLiteral("Desfazer"), QStringLiteral("Cancelar"), parent))
        return;
    importer::UndoResult result;
    try {
        result = importer::undoImport(controls.Qry_Geral, record.id);
    } catch (const fb::Error& error) {
        if (error.kind() != fb::ErrorKind::Busy && error.kind() != fb::ErrorKind::ConcurrentChange) throw;
        platform::dialogs().showMessage(platform::MessageKind::Error, importer::kUndoBlockedMessage, parent);
        return;
    } catch (const importer::AccountBusy& busy) {
        platform::dialogs().showMessage(platform::MessageKind::Error,
                                        importer::kUndoBlockedMessage + u'\n' + busy.message(), parent);
        return;
    }
    refreshAfterImport(window);
    platform::dialogs().showMessage(platform::MessageKind::Information, importer::undoSummary(record.fileName, result),
                                    parent);
}

}  // namespace

void TFormPrincipal::BtImportarClick() {
    // Each clerk's dialog opens where his last import came from.
    QSettings settings(QStringLiteral("extratos"), QStringLiteral("extratos"));
    const QString path = platform::dialogs().openFile(TFormPrincipalPrivate::kOpenDialogFilter, this,
                                                      settings.value(kImportFolderKey).toString());
    if (path.isEmpty()) return;
    settings.setValue(kImportFolderKey, QFileInfo(path).absolutePath());
    importer::ImportTarget target{d->Tr_INSExtrato, d->Qry_INSExtrato};
    // The content, not the name, decides the reader.
    const bool isOfx = importer::isOfxFile(path);
    // Where the history is kept, the same file again is asked about first, and the import is
    // recorded with its entries.
    std::optional<importer::ImportRecorder> history;
    importer::ImportResult result;
    std::unique_ptr<importer::OfxReader> ofx;
    try {
        if (d->historyTables.of(d->AIBZVK).imports) {
            // The hash reads the whole file: with the bar and Parar, gone before the question.
            const importer::ImportSource source = [&] {
                ImportInProgress hashing(*this, *d);
                return importer::describeSource(path, isOfx, hashing.readingUncounted());
            }();
            const std::optional<importer::ImportRecord> earlier = importer::lastDoneImport(d->Qry_Geral, source.sha256);
            if (earlier &&
                !platform::dialogs().askQuestion(importer::sameFileQuestion(*earlier), QStringLiteral("Importar"),
                                                 QStringLiteral("Cancelar"), this))
                return;
            target.history = &history.emplace(d->AIBZVK, d->Tr_INSExtrato, source);
        }
        ImportInProgress running(*this, *d);
        std::unique_ptr<importer::BbtReader> bbt;
        if (isOfx) ofx = std::make_unique<importer::OfxReader>(path, running.reading());
        else bbt = std::make_unique<importer::BbtReader>(path, running.readingUncounted());
        result = importer::importStatement(ofx ? static_cast<importer::StatementReader&>(*ofx) : *bbt, target,
                                           running.progress());
    } catch (const importer::ReadingStopped& stopped) {
        // Nothing was stored.
        platform::dialogs().showMessage(platform::MessageKind::Information, stopped.message(), this);
        return;
    } catch (const importer::ImportLineError&) {
        // The lines before the bad one are stored: show them. The import's own error is the one
        // to report, even when the server that failed it fails the refresh too.
        try {
            refreshAfterImport(*this);
        } catch (const platform::AppError&) {
            // reported below as the import's error
        }
        throw;
    }
    if (result.stoppedAtLine > 0) {
        refreshAfterImport(*this);
        platform::dialogs().showMessage(platform::MessageKind::Information, importer::stoppedMessage(result), this);
        return;
    }
    // Without a tab (the table was empty at start) there is no selection to clean.
    importer::CleanupResult removed;
    if (d->TabConta->currentIndex() >= 0)
        removed = importer::cleanupRemoval(d->Qry_Geral, selectedPeriod(selectedAccountKey(), *d),
                                           history ? history->id() : 0);
    refreshAfterImport(*this);
    const auto released = [this](const QString& accountKey, const QDate& day) {
        return totals::computeBalances(d->AIBZVK, d->Qry_Geral, accountKey, day, day).released;
    };
    const QStringList ofxLines =
        ofx ? importer::ofxSummaryLines(ofx->statement(), d->Qry_Geral, released) : QStringList();
    const QString summary = importer::importSummary(result, removed, ofxLines);
    const std::optional<importer::StoredAccount> stored = importer::busiestAccount(result);
    if (!stored) {
        platform::dialogs().showMessage(platform::MessageKind::Information, summary, this);
        return;
    }
    if (platform::dialogs().showMessageWithAction(summary, QStringLiteral("Mostrar lançamentos"), this))
        showAccountEntries(stored->accountKey, stored->span.first, stored->span.last);
}

void TFormPrincipal::BtImportacoesClick() {
    TFormImportacoes::Source source;
    source.imports = [this] { return importer::listImports(d->Qry_Geral); };
    source.entriesState = [this](qint64 id) {
        d->Tr_Geral.restart();
        return importer::importEntriesState(d->Qry_Geral, id);
    };
    source.undo = [this](const importer::ImportRecord& record) { undoImport(*this, *d, record); };
    TFormImportacoes window(std::move(source), this);
    window.reload();
    platform::dialogs().execModal(window);
}

void TFormPrincipal::Button1Click() {
    importer::cleanupRemoval(d->Qry_Geral, selectedPeriod(selectedAccountKey(), *d));
}

}  // namespace browser
