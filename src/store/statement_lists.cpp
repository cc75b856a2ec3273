// Each list restarts the general transaction, so it sees what is committed now.
#include "store/statement_lists.h"

#include "firebird/query.h"
#include "firebird/transaction.h"

namespace store {

QStringList distinctHistories(fb::Query& general, const std::function<void(int total, int done)>& progress) {
    general.transaction().restart();
    general.close();
    general.setSql({QStringLiteral("SELECT DISTINCT HISTORICO FROM EXTRATOS ORDER BY HISTORICO")});
    general.open();
    general.last();
    const int total = general.rowCount();
    general.first();
    QStringList histories;
    histories.reserve(total);
    if (progress) progress(total, 0);
    for (int done = 1; !general.eof(); general.next(), ++done) {
        histories << general.field(QStringLiteral("HISTORICO")).asString();
        if (progress) progress(total, done);
    }
    general.close();
    return histories;
}

QStringList distinctAccountKeys(fb::Query& general) {
    general.transaction().restart();
    general.close();
    general.setSql({QStringLiteral("SELECT DISTINCT %1 AS AG_CONTA FROM EXTRATOS ORDER BY 1").arg(QLatin1String(kAccountKeySql))});
    general.open();
    QStringList keys;
    for (; !general.eof(); general.next()) keys << general.field(QStringLiteral("AG_CONTA")).asString();
    general.close();
    return keys;
}

}  // namespace store
