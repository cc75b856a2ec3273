// Each place of a block is a call of one function of the block's own, which counts the line's
// values and inserts them when the table holds fewer rows than the line's occurrence: the
// import's duplicate count and insert, as statements of the server. Its parameters are typed
// after the columns, so the database layer cuts and refuses their texts as for those statements.
#include "import/entry_blocks.h"

#include "firebird/transaction.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QStringList>
#include <bit>

namespace importer {
namespace {

// The function's parameters and the columns they are typed after, in binding order. PSQL
// variables inside its statements are written quoted (:"D"): the database layer takes every
// unquoted :NAME for one of its own parameters.
struct Value {
    const char* variable;
    const char* column;
};
constexpr Value kEntryValues[] = {
    {"D", "DATA"},  {"O", "AGO"},      {"C", "DOCUMENTO"}, {"H", "HISTORICO"},
    {"V", "VALOR"}, {"S", "SITUACAO"}, {"A", "AG"},        {"N", "CONTA"},
};
constexpr int kEntryFields = int(std::size(kEntryValues));

QString quoted(const char* variable) { return QStringLiteral(":\"%1\"").arg(QLatin1String(variable)); }

QString variableOf(const QString& column) {
    for (const Value& value : kEntryValues)
        if (column == QLatin1String(value.column)) return quoted(value.variable);
    return {};
}

// The same rows the import's own duplicate count counts.
QString countCondition() {
    QStringList conditions;
    for (const QString& column :
         store::entryIdentityColumns() +
             QStringList{QStringLiteral("AG"), QStringLiteral("CONTA"), QStringLiteral("VALOR")})
        conditions << QStringLiteral("(%1 = %2)").arg(column, variableOf(column));
    return conditions.join(QStringLiteral(" AND "));
}

QStringList functionSql(bool fitids) {
    QStringList parameters;
    for (const Value& value : kEntryValues)
        parameters << QStringLiteral("%1 TYPE OF COLUMN EXTRATOS.%2")
                          .arg(QLatin1String(value.variable), QLatin1String(value.column));
    parameters << QStringLiteral("K INTEGER");
    if (fitids) parameters << QStringLiteral("F TYPE OF COLUMN EXTRATO_OFX_FITID.FITID");
    QStringList sql{
        QStringLiteral("DECLARE FUNCTION GRAVA(%1) RETURNS CHAR(1) AS").arg(parameters.join(QStringLiteral(", "))),
        QStringLiteral("DECLARE NOVA CHAR(1) = '0';"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  IF (K IS NULL) THEN RETURN '-';"),
        QStringLiteral("  IF ((SELECT COUNT(*) FROM EXTRATOS WHERE %1) < K) THEN BEGIN").arg(countCondition()),
        QStringLiteral(
            "    INSERT INTO EXTRATOS(DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)"),
        QStringLiteral("    VALUES(:\"D\", :\"O\", :\"C\", :\"H\", :\"V\", :\"S\", '%1', :\"A\", :\"N\");")
            .arg(store::located::kNo),
        QStringLiteral("    NOVA = '1';"),
        QStringLiteral("  END"),
    };
    if (fitids)
        sql << QStringLiteral(
                   "  IF (F IS NOT NULL) THEN INSERT INTO EXTRATO_OFX_FITID(AG, CONTA, FITID, DATA, DOCUMENTO,")
            << QStringLiteral(
                   "    HISTORICO, VALOR, SITUACAO) VALUES(:\"A\", :\"N\", :\"F\", :\"D\", :\"C\", :\"H\", "
                   ":\"V\", :\"S\");");
    sql << QStringLiteral("  RETURN NOVA;") << QStringLiteral("END");
    return sql;
}

int fieldsPerLine(bool fitids) { return kEntryFields + (fitids ? 2 : 1); }

// `size` places; the parameters of place i are D<i>, O<i>, ... bound through :XD<i>, :XO<i>, ...
QStringList blockSql(int size, bool fitids) {
    QStringList header;
    QStringList calls;
    for (int i = 0; i < size; ++i) {
        QStringList parameters;
        QStringList arguments;
        const auto add = [&](const QString& variable, const QString& type) {
            parameters << QStringLiteral("%1%2 %3 = :X%1%2").arg(variable).arg(i).arg(type);
            arguments << variable + QString::number(i);
        };
        for (const Value& value : kEntryValues)
            add(QLatin1String(value.variable),
                QStringLiteral("TYPE OF COLUMN EXTRATOS.") + QLatin1String(value.column));
        add(QStringLiteral("K"), QStringLiteral("INTEGER"));
        if (fitids) add(QStringLiteral("F"), QStringLiteral("TYPE OF COLUMN EXTRATO_OFX_FITID.FITID"));
        header << parameters.join(u',') + (i + 1 < size ? QStringLiteral(",") : QString());
        calls << QStringLiteral("GRAVADAS = GRAVADAS || GRAVA(%1);").arg(arguments.join(u','));
    }
    return QStringList{QStringLiteral("EXECUTE BLOCK (")} + header +
           QStringList{QStringLiteral(") RETURNS (GRAVADAS VARCHAR(%1)) AS").arg(size)} + functionSql(fitids) +
           QStringList{QStringLiteral("BEGIN"), QStringLiteral("GRAVADAS = '';")} + calls +
           QStringList{QStringLiteral("SUSPEND;"), QStringLiteral("END")};
}

// Few sizes, so that few blocks are prepared: a power of two, or the largest.
int placesFor(int lines) { return std::min(int(std::bit_ceil(unsigned(lines))), EntryBlocks::kMaxLines); }

}  // namespace

EntryBlocks::EntryBlocks(fb::Database& database, fb::Transaction& batch) : database_(database), batch_(batch) {}

fb::Query& EntryBlocks::blockFor(int size, bool fitids) {
    std::unique_ptr<fb::Query>& block = prepared_[{size, fitids}];
    if (!block) {
        block = std::make_unique<fb::Query>(database_, batch_);
        block->setSql(blockSql(size, fitids));
    }
    return *block;
}

std::vector<bool> EntryBlocks::store(std::span<const BlockLine> lines) {
    std::vector<bool> stored;
    stored.reserve(lines.size());
    while (!lines.empty()) {
        const std::span<const BlockLine> part = lines.first(std::min<size_t>(lines.size(), kMaxLines));
        lines = lines.subspan(part.size());
        bool fitids = false;
        for (const BlockLine& line : part) fitids = fitids || !line.fitid.isEmpty();
        const int places = placesFor(int(part.size()));
        fb::Query& block = blockFor(places, fitids);
        const int fields = fieldsPerLine(fitids);
        for (int i = 0; i < places; ++i) {
            const int at = i * fields;
            if (i >= int(part.size())) {
                for (int field = 0; field < fields; ++field) block.setParamAt(at + field, QVariant());
                continue;
            }
            const BlockLine& line = part[size_t(i)];
            const StatementEntry& e = line.entry;
            const QVariant values[] = {e.data, e.ago, e.documento, e.historico, e.valor, e.situacao, e.ag, e.conta};
            for (int field = 0; field < kEntryFields; ++field) block.setParamAt(at + field, values[field]);
            block.setParamAt(at + kEntryFields, line.occurrence);
            if (fitids)
                block.setParamAt(at + kEntryFields + 1, line.fitid.isEmpty() ? QVariant() : QVariant(line.fitid));
        }
        // Its one row without a cursor: one request to the server.
        block.openRow();
        const QString answer = block.field(QStringLiteral("GRAVADAS")).asString();
        block.close();
        for (size_t i = 0; i < part.size(); ++i) stored.push_back(i < size_t(answer.size()) && answer[i] == u'1');
    }
    return stored;
}

void EntryBlocks::close() {
    for (auto& [size, block] : prepared_) block->close();
}

}  // namespace importer
