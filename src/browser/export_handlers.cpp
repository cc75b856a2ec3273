// "Exportar": the listed entries, in the order shown, to a spreadsheet the clerk names.
#include "browser/main_window.h"
#include "browser/main_window_p.h"
#include "browser/statement_export.h"
#include "browser/stoppable_work.h"
#include "browser/whole_list.h"
#include "platform/app_error.h"
#include "platform/dialogs.h"
#include "report/statement_printing.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTabBar>

namespace browser {
namespace {

const QString kStopped = QStringLiteral("Exportação interrompida; nenhum arquivo foi gravado.");
const QString kExportFilter = QStringLiteral("Planilha Excel (*.xlsx)|*.xlsx|CSV (*.csv)|*.csv");

// The PDF's name with the workbook's suffix.
QString suggestedName(const QString& accountKey, QDate from, QDate to) {
    return QFileInfo(report::statementPdfName(accountKey, from, to)).completeBaseName() + QStringLiteral(".xlsx");
}

}  // namespace

void TFormPrincipal::BtExportarClick() {
    const QString account = d->TabConta->currentIndex() >= 0 ? selectedAccountKey() : QString();
    const ExportHeading heading{account, d->Data1->date(), d->Data2->date()};
    QString path = platform::dialogs().saveFile(QStringLiteral("Exportar"), kExportFilter,
                                                suggestedName(account, heading.from, heading.to), this);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    // The count comes first, for the progress bar; a list cut short is never exported.
    if (!readWholeList(*this, *d)) {
        platform::dialogs().showMessage(platform::MessageKind::Information, kStopped, this);
        return;
    }
    // Written beside the chosen name and renamed over it only when complete: a failure or a stop
    // leaves no half file under that name, and an older file there stays until then.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::AppError(QStringLiteral("Não foi possível criar \"%1\": %2").arg(path, file.errorString()));
    ExportResult result;
    {
        StoppableWork work(*this, *d);
        work.started(d->Qry_Extratos.rowCount());
        QElapsedTimer sinceBreath;
        sinceBreath.start();
        result = exportStatement(file, exportFormatFor(path), heading, listRows(d->Qry_Extratos), [&](int written) {
            if (sinceBreath.elapsed() < 50) return true;
            work.advanced(written);
            work.breathe();
            sinceBreath.restart();
            return !work.stopRequested();
        });
    }
    if (result.stopped) {
        file.cancelWriting();
        platform::dialogs().showMessage(platform::MessageKind::Information, kStopped, this);
        return;
    }
    if (!file.commit())
        throw platform::AppError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(path, file.errorString()));
    platform::dialogs().showMessage(
        platform::MessageKind::Information,
        (result.rows == 1 ? QStringLiteral("1 lançamento exportado para %1.")
                          : QStringLiteral("%1 lançamentos exportados para %2.").arg(result.rows))
            .arg(QFileInfo(path).fileName()),
        this);
}

}  // namespace browser
