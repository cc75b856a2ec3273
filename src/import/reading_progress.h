// A file read whole before the import stores anything (its check, its hash): the bytes read for
// the progress bar, and the clerk's stop, which leaves nothing stored.
#pragma once

#include "platform/app_error.h"

#include <QString>
#include <functional>

namespace importer {

struct ReadingProgress {
    std::function<void(qint64 done, qint64 total)> advanced;  // in bytes read
    std::function<bool()> stopRequested;                      // true: stop, nothing is stored
};

// The user stopped the reading before anything was stored.
class ReadingStopped : public platform::AppError {
public:
    using AppError::AppError;
};

// Reports the bytes read of the file `name` and throws ReadingStopped when the user asked to stop.
void reportReading(const ReadingProgress& progress, qint64 done, qint64 total, const QString& name);

}  // namespace importer
