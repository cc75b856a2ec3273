// Text rules of the login check.
#include "login/login_text.h"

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

}  // namespace login
