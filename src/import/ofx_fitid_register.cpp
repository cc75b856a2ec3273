// The FITID table's two statements, prepared once per import.
#include "import/ofx_fitid_register.h"

#include "firebird/transaction.h"
#include "import/statement_entry.h"
#include "store/statement_sql.h"

namespace importer {
namespace {

store::SqlBindings keyBindings(const StatementEntry& entry, const QString& fitid) {
    return {{QStringLiteral("XAG"), entry.ag}, {QStringLiteral("XCONTA"), entry.conta}, {QStringLiteral("XFITID"), fitid}};
}

bool positiveCount(fb::Query& query) { return query.field(QStringLiteral("QTD")).asInteger() > 0; }

}  // namespace

FitidRegister::FitidRegister(fb::Database& database, fb::Transaction& reserved)
    : database_(database), lookup_(database, reserved), insert_(database, reserved) {
    lookup_.setSql({QStringLiteral("SELECT COUNT(*) AS QTD FROM EXTRATO_OFX_FITID"),
                    QStringLiteral("WHERE (AG = :XAG) AND (CONTA = :XCONTA) AND (FITID = :XFITID)")});
    insert_.setSql({QStringLiteral("INSERT INTO EXTRATO_OFX_FITID(AG, CONTA, FITID, DATA, DOCUMENTO, HISTORICO, VALOR, SITUACAO)"),
                    QStringLiteral("VALUES(:XAG, :XCONTA, :XFITID, :XDATA, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO)")});
}

bool FitidRegister::present() {
    if (!present_) {
        fb::Transaction probe(database_);
        probe.start();
        fb::Query query(database_, probe);
        present_ = store::readStatement(
            query, {QStringLiteral("SELECT COUNT(*) AS QTD FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EXTRATO_OFX_FITID'")}, {},
            positiveCount);
        probe.rollback();
    }
    return *present_;
}

bool FitidRegister::known(const StatementEntry& entry, const QString& fitid) {
    if (fitid.isEmpty() || !present()) return false;
    // The text is unchanged: the statement stays prepared.
    return store::readStatement(lookup_, lookup_.sql(), keyBindings(entry, fitid), positiveCount);
}

void FitidRegister::remember(const StatementEntry& entry, const QString& fitid) {
    if (fitid.isEmpty() || !present()) return;
    store::setStatement(insert_, insert_.sql(),
                        keyBindings(entry, fitid) + store::SqlBindings{{QStringLiteral("XDATA"), entry.data},
                                                                       {QStringLiteral("XDOCUMENTO"), entry.documento},
                                                                       {QStringLiteral("XHISTORICO"), entry.historico},
                                                                       {QStringLiteral("XVALOR"), entry.valor},
                                                                       {QStringLiteral("XSITUACAO"), entry.situacao}});
    insert_.execSql();
}

void FitidRegister::close() {
    lookup_.close();
    insert_.close();
}

}  // namespace importer
