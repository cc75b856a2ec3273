// Not-null violations and concurrent-change conflicts are the user's business, not the log's.
#include "errors/app_exception.h"

#include "errors/clerk_message.h"
#include "errors/error_log.h"
#include "errors/null_field_message.h"
#include "firebird/error.h"
#include "platform/dialogs.h"

#include <QDateTime>

namespace errors {

void AppException(const platform::AppError& error, const QString& caption, const QString& activeName, QWidget* parent) {
    AppException(error, caption, activeName, parent, errorLogDirectories());
}

void AppException(const platform::AppError& error, const QString& caption, const QString& activeName, QWidget* parent,
                  const QStringList& logDirectories) {
    const QString message = clerkMessage(error);
    if (NullFieldMessage(message, parent)) return;
    // Another user changed or holds the row: the user only needs to retry.
    const auto* database = dynamic_cast<const fb::Error*>(&error);
    if (database && database->kind() == fb::ErrorKind::ConcurrentChange) {
        platform::dialogs().showMessage(
            platform::MessageKind::Information,
            QStringLiteral("A alteração não foi gravada: o registro está sendo alterado por outro usuário. "
                           "Tente novamente."),
            parent);
        return;
    }
    appendToErrorLog({QDateTime::currentDateTime(), message, error.className(), caption, activeName}, logDirectories);
    // A blank line between the message and the hint.
    platform::dialogs().showMessage(
        platform::MessageKind::Information,
        message + QStringLiteral("\n\nPara mais informações fale com o Administrador do Sistema"), parent);
}

}  // namespace errors
