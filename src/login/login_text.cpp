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

void wipeSecret(QString& secret) {
    QString::DataPointer& data = secret.data_ptr();
    if (data.isMutable()) {
        // Volatile, so the stores are not dropped as dead before the buffer is freed.
        volatile char16_t* at = data.data();
        for (qsizetype i = 0; i < data.size; ++i) at[i] = u'\0';
    }
    secret.clear();
}

}  // namespace login
