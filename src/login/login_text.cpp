// Text rules of the login check.
#include "login/login_text.h"

#include "platform/app_error.h"

#include <QList>

namespace login {

QString serverPart(const QString& databasePath) {
    const qsizetype colon = databasePath.indexOf(u':');
    return colon < 0 ? QString() : databasePath.left(colon);
}

QString upperAsciiLetters(const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return upper;
}

QString userNameProblem(const QString& userName) {
    if (userName.toUtf8().size() <= kMaxUserNameBytes) return {};
    const QString limit = QStringLiteral("O nome de usuário tem no máximo %1 caracteres.").arg(kMaxUserNameBytes);
    // Short enough to the eye: only the bytes of its accented letters make it too long.
    if (userName.toUcs4().size() <= kMaxUserNameBytes)
        return limit + QStringLiteral("\nCada letra acentuada conta como duas.");
    return limit;
}

void checkUserName(const QString& userName) {
    if (const QString problem = userNameProblem(userName); !problem.isEmpty()) throw platform::AppError(problem);
}

}  // namespace login
