// The module's parameter names are those of its statements (:XHISTORICO, :XOBS, ...).
#include "errors/field_labels.h"

namespace errors {

QString fieldLabel(const QString& parameterName) {
    static const struct {
        const char* name;
        const char* label;
    } labels[] = {
        {"XHISTORICO", "o histórico"},
        {"XDOCUMENTO", "o documento"},
        {"XAG", "a agência"},
        {"XCONTA", "a conta"},
        {"XAGO", "a A.G. origem"},
        {"XSITUACAO", "a situação"},
        {"XLOCALIZADO", "o campo localizado"},
        {"XOBS", "a observação"},
    };
    // The table is written in capitals, so the name is raised to match: "xObs" finds XOBS. A new
    // entry must be in capitals too, or it is never found.
    const QString name = parameterName.toUpper();
    for (const auto& entry : labels)
        if (name == QLatin1String(entry.name)) return QString::fromUtf8(entry.label);
    // The name appears as the caller spelled it, not in capitals: "xValor" gives "o campo xValor".
    return QStringLiteral("o campo %1").arg(parameterName);
}

}  // namespace errors
