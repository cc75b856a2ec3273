// The FITID table's two statements, prepared once per import. Banks break the ids' uniqueness:
// one builds them from the date and the amount (two equal fees of a day share one), one writes
// "0" for every tax charge, one restarts its numbering. An id counts only where it is unique.
#include "import/ofx_fitid_register.h"

#include "firebird/transaction.h"
#include "import/statement_entry.h"
#include "platform/text_values.h"
#include "store/statement_sql.h"

#include <algorithm>

namespace importer {
namespace {

bool onlyZeros(const QString& fitid) {
    return std::all_of(fitid.begin(), fitid.end(), [](QChar c) { return c == u'0'; });
}

store::SqlBindings keyBindings(const StatementEntry& entry, const QString& fitid) {
    return {
        {QStringLiteral("XAG"), entry.ag}, {QStringLiteral("XCONTA"), entry.conta}, {QStringLiteral("XFITID"), fitid}};
}

bool positiveCount(fb::Query& query) { return query.field(QStringLiteral("QTD")).asInteger() > 0; }

}  // namespace

FitidRegister::FitidRegister(fb::Database& database, fb::Transaction& batch)
    : database_(database), lookup_(database, batch), insert_(database, batch) {
    lookup_.setSql(
        {QStringLiteral("SELECT CASE WHEN (DATA = :XDATA) AND (VALOR = :XVALOR) AND (SITUACAO = :XSITUACAO)"),
         QStringLiteral("THEN 1 ELSE 0 END AS MESMA,"),
         QStringLiteral(
             "CASE WHEN (DOCUMENTO = :XDOCUMENTO) AND (HISTORICO = :XHISTORICO) THEN 1 ELSE 0 END AS MESMAS_PALAVRAS"),
         QStringLiteral("FROM EXTRATO_OFX_FITID"),
         QStringLiteral("WHERE (AG = :XAG) AND (CONTA = :XCONTA) AND (FITID = :XFITID)")});
    insert_.setSql(
        {QStringLiteral("INSERT INTO EXTRATO_OFX_FITID(AG, CONTA, FITID, DATA, DOCUMENTO, HISTORICO, VALOR, SITUACAO)"),
         QStringLiteral("VALUES(:XAG, :XCONTA, :XFITID, :XDATA, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO)")});
}

bool FitidRegister::present() {
    if (!present_) {
        fb::Transaction probe(database_);
        probe.start();
        fb::Query query(database_, probe);
        present_ = store::readStatement(
            query,
            {QStringLiteral("SELECT COUNT(*) AS QTD FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EXTRATO_OFX_FITID'")},
            {}, positiveCount);
        probe.rollback();
    }
    return *present_;
}

FitidRegister::Identity FitidRegister::ignore() {
    ++ignored_;
    return Identity::Ignored;
}

FitidRegister::Identity FitidRegister::identify(const StatementEntry& entry, const QString& fitid) {
    // The server compares texts as if padded with blanks: so does the file's set of ids.
    const QString id = platform::withoutTrailingBlanks(fitid).toString();
    if (id.isEmpty() || !present()) return Identity::None;
    if (onlyZeros(id)) return ignore();
    // Within one file a repeated id is no identity: the transactions after the first are told
    // apart by their values, as lines of a ".bbt" file are.
    const QStringList key{platform::withoutTrailingBlanks(entry.ag).toString(),
                          platform::withoutTrailingBlanks(entry.conta).toString(), id};
    if (usedInFile_.contains(key)) return ignore();
    usedInFile_.insert(key);
    // The text is unchanged: the statement stays prepared.
    return store::readStatement(
        lookup_, lookup_.sql(),
        keyBindings(entry, fitid) + store::SqlBindings{{QStringLiteral("XDATA"), entry.data},
                                                       {QStringLiteral("XVALOR"), entry.valor},
                                                       {QStringLiteral("XSITUACAO"), entry.situacao},
                                                       {QStringLiteral("XDOCUMENTO"), entry.documento},
                                                       {QStringLiteral("XHISTORICO"), entry.historico}},
        [this](fb::Query& rows) {
            if (!rows.first()) return Identity::New;
            if (rows.field(QStringLiteral("MESMA")).asInteger() != 1) return ignore();
            return rows.field(QStringLiteral("MESMAS_PALAVRAS")).asInteger() == 1 ? Identity::Same : Identity::Reworded;
        });
}

void FitidRegister::remember(const StatementEntry& entry, const QString& fitid) {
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
