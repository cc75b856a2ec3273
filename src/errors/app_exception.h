// The main window's exception handler: sorts a failure into the column message, the concurrent
// change notice, or a logged report with the administrator hint.
#pragma once

#include "platform/app_error.h"

#include <QString>

class QWidget;

namespace errors {

// Logs beside the running executable.
void AppException(const platform::AppError& error, const QString& caption, const QString& activeName,
                  QWidget* parent);

// The same, logging into `logDirectory`.
void AppException(const platform::AppError& error, const QString& caption, const QString& activeName,
                  QWidget* parent, const QString& logDirectory);

}  // namespace errors
