// Overwriting secrets in place.
#include "platform/secrets.h"

namespace platform {
namespace {

// Volatile, so the stores are not dropped as dead before the buffer is freed.
template <class Char>
void zero(Char* data, qsizetype size) {
    volatile Char* at = data;
    for (qsizetype i = 0; i < size; ++i) at[i] = Char(0);
}

}  // namespace

void wipeSecret(QString& secret) {
    QString::DataPointer& data = secret.data_ptr();
    if (data.isMutable()) zero(data.data(), data.size);
    secret.clear();
}

void wipeSecret(QByteArray& secret) {
    QByteArray::DataPointer& data = secret.data_ptr();
    if (data.isMutable()) zero(data.data(), data.size);
    secret.clear();
}

}  // namespace platform
