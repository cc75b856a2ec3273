// The FITID table's two statements, prepared once per import.
#include "import/ofx_fitid_register.h"

#include "firebird/transaction.h"
#include "import/statement_file.h"

namespace importer {
namespace {

void bindKey(fb::Query& query, const StatementEntry& entry, const QString& fitid) {
    query.setParam(QStringLiteral("XAG"), entry.ag);
    query.setParam(QStringLiteral("XCONTA"), entry.conta);
    query.setParam(QStringLiteral("XFITID"), fitid);
}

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
        query.setSql({QStringLiteral("SELECT COUNT(*) AS QTD FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EXTRATO_OFX_FITID'")});
        query.open();
        present_ = query.field(QStringLiteral("QTD")).asInteger() > 0;
        query.close();
        probe.rollback();
    }
    return *present_;
}

bool FitidRegister::known(const StatementEntry& entry, const QString& fitid) {
    if (fitid.isEmpty() || !present()) return false;
    lookup_.close();
    bindKey(lookup_, entry, fitid);
    lookup_.open();
    const bool found = lookup_.field(QStringLiteral("QTD")).asInteger() > 0;
    lookup_.close();
    return found;
}

void FitidRegister::remember(const StatementEntry& entry, const QString& fitid) {
    if (fitid.isEmpty() || !present()) return;
    insert_.close();
    bindKey(insert_, entry, fitid);
    insert_.setParam(QStringLiteral("XDATA"), entry.data);
    insert_.setParam(QStringLiteral("XDOCUMENTO"), entry.documento);
    insert_.setParam(QStringLiteral("XHISTORICO"), entry.historico);
    insert_.setParam(QStringLiteral("XVALOR"), entry.valor);
    insert_.setParam(QStringLiteral("XSITUACAO"), entry.situacao);
    insert_.execSql();
}

void FitidRegister::close() {
    lookup_.close();
    insert_.close();
}

}  // namespace importer
