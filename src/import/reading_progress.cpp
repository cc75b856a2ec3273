// One message for every reading the clerk stops.
#include "import/reading_progress.h"

namespace importer {

void reportReading(const ReadingProgress& progress, qint64 done, qint64 total, const QString& name) {
    if (progress.advanced) progress.advanced(done, total);
    if (progress.stopRequested && progress.stopRequested())
        throw ReadingStopped(
            QStringLiteral("Importação interrompida durante a leitura de %1: nada foi gravado.").arg(name));
}

}  // namespace importer
