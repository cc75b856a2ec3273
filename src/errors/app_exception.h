// The main window's exception handler: sorts a failure into the column message, the concurrent
// change notice, or a logged report with the administrator hint.
#pragma once

#include "platform/app_error.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace errors {

// Logs beside the running executable where allowed, else in the user's data folder.
void AppException(const platform::AppError& error, const QString& caption, const QString& activeName, QWidget* parent);

// The same, logging into the first of `logDirectories` whose log takes the record.
void AppException(const platform::AppError& error, const QString& caption, const QString& activeName, QWidget* parent,
                  const QStringList& logDirectories);

}  // namespace errors
