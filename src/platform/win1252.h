// Windows-1252 text: the code page of statement files, the error log and the database texts.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) { return fromWin1252(bytes.constData(), bytes.size()); }

// Characters the code page lacks become '?'.
QByteArray toWin1252(QStringView text);

}  // namespace platform
