// The field a statement parameter of the module stands for, in the words of a message to the user.
#pragma once

#include <QString>

namespace errors {

// "o histórico" for XHISTORICO; a neutral "o campo NAME" for a name it does not know.
QString fieldLabel(const QString& parameterName);

}  // namespace errors
