// The FITID table's statements, prepared once per import. Banks break the ids' uniqueness: one
// builds them from the date and the amount (two equal fees of a day share one), one writes "0"
// for every tax charge, one restarts its numbering. An id counts only where it is unique.
#include "import/ofx_fitid_register.h"

#include "firebird/transaction.h"
#include "import/statement_entry.h"
#include "platform/text_values.h"
#include "store/statement_sql.h"

#include <algorithm>
#include <bit>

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

// What the table holds of an id, as one letter: the same transaction ('S'), reworded ('R'),
// another transaction ('I'), or nothing ('N'), the comparisons of the single lookup.
FitidRegister::Identity identityOf(QChar letter) {
    switch (letter.unicode()) {
    case u'S':
        return FitidRegister::Identity::Same;
    case u'R':
        return FitidRegister::Identity::Reworded;
    case u'I':
        return FitidRegister::Identity::Ignored;
    default:
        return FitidRegister::Identity::New;
    }
}

// The values of a lookup, the variable of each in the block and its column in the table. PSQL
// variables are written quoted (:"A"): the database layer takes every unquoted :NAME for one of
// its own parameters.
struct Value {
    const char* variable;
    const char* column;
};
constexpr Value kLookupValues[] = {
    {"A", "AG"},    {"N", "CONTA"},    {"F", "FITID"},     {"D", "DATA"},
    {"V", "VALOR"}, {"S", "SITUACAO"}, {"C", "DOCUMENTO"}, {"H", "HISTORICO"},
};
constexpr int kLookupFields = int(std::size(kLookupValues));

QString typed(const QString& variable, const Value& value) {
    return QStringLiteral("%1 TYPE OF COLUMN EXTRATO_OFX_FITID.%2").arg(variable, QLatin1String(value.column));
}

// `places` ids, each answered by one letter of ACHADAS; a place without an id answers '-'.
QStringList lookupBlockSql(int places) {
    QStringList parameters;
    for (const Value& value : kLookupValues) parameters << typed(QLatin1String(value.variable), value);
    QStringList sql{QStringLiteral("EXECUTE BLOCK (")};
    QStringList calls;
    for (int i = 0; i < places; ++i) {
        QStringList header, arguments;
        for (const Value& value : kLookupValues) {
            const QString variable = QLatin1String(value.variable) + QString::number(i);
            header << typed(variable, value) + QStringLiteral(" = :X") + variable;
            arguments << variable;
        }
        sql << header.join(u',') + (i + 1 < places ? QStringLiteral(",") : QString());
        calls << QStringLiteral("ACHADAS = ACHADAS || ACHA(%1);").arg(arguments.join(u','));
    }
    sql << QStringLiteral(") RETURNS (ACHADAS VARCHAR(%1)) AS").arg(places)
        << QStringLiteral("DECLARE FUNCTION ACHA(%1) RETURNS CHAR(1) AS").arg(parameters.join(QStringLiteral(", ")))
        << QStringLiteral("DECLARE ACHADA CHAR(1) = 'N';") << QStringLiteral("BEGIN")
        << QStringLiteral("  IF (F IS NULL) THEN RETURN '-';")
        << QStringLiteral("  SELECT CASE WHEN (DATA = :\"D\") AND (VALOR = :\"V\") AND (SITUACAO = :\"S\")")
        << QStringLiteral("    THEN IIF((DOCUMENTO = :\"C\") AND (HISTORICO = :\"H\"), 'S', 'R') ELSE 'I' END")
        << QStringLiteral("    FROM EXTRATO_OFX_FITID WHERE (AG = :\"A\") AND (CONTA = :\"N\") AND (FITID = :\"F\")")
        << QStringLiteral("    INTO :\"ACHADA\";") << QStringLiteral("  RETURN ACHADA;") << QStringLiteral("END")
        << QStringLiteral("BEGIN") << QStringLiteral("ACHADAS = '';");
    return sql + calls + QStringList{QStringLiteral("SUSPEND;"), QStringLiteral("END")};
}

}  // namespace

FitidRegister::FitidRegister(fb::Database& database, fb::Transaction& batch)
    : database_(database), batch_(batch), lookup_(database, batch), insert_(database, batch) {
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

FitidRegister::Identity FitidRegister::screen(const StatementEntry& entry, const QString& fitid) {
    // The server compares texts as if padded with blanks: so does the file's set of ids.
    const QString id = platform::withoutTrailingBlanks(fitid).toString();
    if (id.isEmpty() || !present()) return Identity::None;
    if (onlyZeros(id)) return ignore();
    // Within one file a repeated id is no identity: the transactions after the first are told
    // apart by their values, as lines of a ".bbt" file are. So an id is looked up at its first
    // use only, and the lines of a batch are decided before any of them is stored.
    const QStringList key{platform::withoutTrailingBlanks(entry.ag).toString(),
                          platform::withoutTrailingBlanks(entry.conta).toString(), id};
    if (usedInFile_.contains(key)) return ignore();
    usedInFile_.insert(key);
    return Identity::Undecided;
}

fb::Query& FitidRegister::blockFor(int places) {
    std::unique_ptr<fb::Query>& block = blocks_[places];
    if (!block) {
        block = std::make_unique<fb::Query>(database_, batch_);
        block->setSql(lookupBlockSql(places));
    }
    return *block;
}

std::vector<FitidRegister::Identity> FitidRegister::lookUp(std::span<const Lookup> ids) {
    std::vector<Identity> identities;
    identities.reserve(ids.size());
    while (!ids.empty()) {
        const std::span<const Lookup> part = ids.first(std::min<size_t>(ids.size(), kMaxIds));
        ids = ids.subspan(part.size());
        // Few sizes, so that few blocks are prepared: a power of two, or the largest.
        const int places = std::min(int(std::bit_ceil(part.size())), kMaxIds);
        fb::Query& block = blockFor(places);
        for (int i = 0; i < places; ++i) {
            const int at = i * kLookupFields;
            if (i >= int(part.size())) {
                for (int field = 0; field < kLookupFields; ++field) block.setParamAt(at + field, QVariant());
                continue;
            }
            const StatementEntry& e = *part[size_t(i)].entry;
            const QVariant values[] = {e.ag,        e.conta,    *part[size_t(i)].fitid, e.data, e.valor, e.situacao,
                                       e.documento, e.historico};
            for (int field = 0; field < kLookupFields; ++field) block.setParamAt(at + field, values[field]);
        }
        // Its one row without a cursor: one request to the server.
        block.openRow();
        const QString answer = block.field(QStringLiteral("ACHADAS")).asString();
        block.close();
        for (size_t i = 0; i < part.size(); ++i)
            identities.push_back(identityOf(i < size_t(answer.size()) ? answer[i] : QChar()));
    }
    for (Identity identity : identities)
        if (identity == Identity::Ignored) ++ignored_;
    return identities;
}

FitidRegister::Identity FitidRegister::lookUp(const StatementEntry& entry, const QString& fitid) {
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
    for (auto& [places, block] : blocks_) block->close();
}

}  // namespace importer
