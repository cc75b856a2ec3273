// The history's statements are prepared once per import and bound per entry and per batch.
#include "import/import_history.h"

#include "firebird/database.h"
#include "firebird/transaction.h"
#include "import/regular_file.h"
#include "import/statement_entry.h"
#include "platform/app_error.h"
#include "platform/formatting.h"
#include "store/statement_domain.h"
#include "store/statement_sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace importer {
namespace {

// The columns of CONTAS hold at most this much; a file of many accounts lists the first ones.
constexpr int kAccountsWidth = 1000;

QString joinedAccounts(const QStringList& accounts) {
    QString text = accounts.join(QStringLiteral(", "));
    if (text.size() > kAccountsWidth) text = text.left(kAccountsWidth - 3) + QStringLiteral("...");
    return text;
}

const QStringList kRecordColumns{
    QStringLiteral("ID"),         QStringLiteral("ARQUIVO"),    QStringLiteral("TAMANHO"),         QStringLiteral("FORMATO"),
    QStringLiteral("USUARIO"),    QStringLiteral("ESTACAO"),    QStringLiteral("INICIO"),          QStringLiteral("FIM"),
    QStringLiteral("GRAVADOS"),   QStringLiteral("DUPLICADOS"), QStringLiteral("SALDOS"),          QStringLiteral("LIMPEZA_VISANET"),
    QStringLiteral("LIMPEZA_COBRANCA"), QStringLiteral("CONTAS"), QStringLiteral("DATA_INICIAL"), QStringLiteral("DATA_FINAL"),
    QStringLiteral("SITUACAO"),   QStringLiteral("REMOVIDOS"),  QStringLiteral("DESFEITA_POR"),    QStringLiteral("DESFEITA_EM")};

ImportRecord readRecord(const fb::Query& row) {
    const auto text = [&row](const char* column) { return row.field(QString::fromLatin1(column)).asString().trimmed(); };
    const auto number = [&row](const char* column) { return int(row.field(QString::fromLatin1(column)).asInteger()); };
    const auto moment = [&row](const char* column) {
        const fb::Field field = row.field(QString::fromLatin1(column));
        return field.isNull() ? QDateTime() : field.asDateTime();
    };
    const auto day = [&row](const char* column) {
        const fb::Field field = row.field(QString::fromLatin1(column));
        return field.isNull() ? QDate() : field.asDate();
    };
    ImportRecord record;
    record.id = row.field(QStringLiteral("ID")).asInteger();
    record.fileName = text("ARQUIVO");
    record.size = row.field(QStringLiteral("TAMANHO")).asInteger();
    record.format = text("FORMATO");
    record.user = text("USUARIO");
    record.host = text("ESTACAO");
    record.started = moment("INICIO");
    record.ended = moment("FIM");
    record.stored = number("GRAVADOS");
    record.duplicates = number("DUPLICADOS");
    record.balances = number("SALDOS");
    record.cleanupVisanet = number("LIMPEZA_VISANET");
    record.cleanupCobranca = number("LIMPEZA_COBRANCA");
    record.accounts = text("CONTAS");
    record.firstDate = day("DATA_INICIAL");
    record.lastDate = day("DATA_FINAL");
    record.outcome = text("SITUACAO");
    record.removed = number("REMOVIDOS");
    record.undoneBy = text("DESFEITA_POR");
    record.undoneAt = moment("DESFEITA_EM");
    return record;
}

QString selectRecords() { return QStringLiteral("SELECT ") + kRecordColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM EXTRATO_IMPORTACOES"); }

}  // namespace

ImportSource describeSource(const QString& path, bool ofx) {
    const std::unique_ptr<QFile> file = openRegularFile(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString name = QFileInfo(path).fileName();
    if (!hash.addData(file.get())) throw platform::AppError(QStringLiteral("Não foi possível ler o arquivo %1.").arg(name));
    return {name, file->size(), QString::fromLatin1(hash.result().toHex()), ofx ? QStringLiteral("OFX") : QStringLiteral("BBT")};
}

ImportRecorder::ImportRecorder(fb::Database& database, fb::Transaction& batch, ImportSource source)
    : row_(database, batch), entries_(database, batch), source_(std::move(source)), host_(QSysInfo::machineHostName()) {
    {
        fb::Transaction own(database);
        own.start();
        fb::Query query(database, own);
        std::tie(id_, started_) = store::readStatement(
            query, {QStringLiteral("SELECT NEXT VALUE FOR EXTRATO_IMPORTACOES_SEQ AS ID, CURRENT_TIMESTAMP AS AGORA FROM RDB$DATABASE")},
            {}, [](fb::Query& row) {
                return std::pair{row.field(QStringLiteral("ID")).asInteger(), row.field(QStringLiteral("AGORA")).asDateTime()};
            });
        own.rollback();
    }
    row_.setSql({QStringLiteral("UPDATE OR INSERT INTO EXTRATO_IMPORTACOES (ID, ARQUIVO, TAMANHO, SHA256, FORMATO, USUARIO,"),
                 QStringLiteral("  ESTACAO, INICIO, FIM, GRAVADOS, DUPLICADOS, SALDOS, CONTAS, DATA_INICIAL, DATA_FINAL, SITUACAO)"),
                 QStringLiteral("VALUES (:XID, :XARQUIVO, :XTAMANHO, :XSHA256, :XFORMATO, CURRENT_USER, :XESTACAO, :XINICIO,"),
                 QStringLiteral("  CURRENT_TIMESTAMP, :XGRAVADOS, :XDUPLICADOS, :XSALDOS, :XCONTAS, :XDATA_INICIAL, :XDATA_FINAL,"),
                 QStringLiteral("  :XSITUACAO)"),
                 QStringLiteral("MATCHING (ID)")});
    entries_.setSql({QStringLiteral("INSERT INTO EXTRATO_IMPORTACAO_LANCAMENTOS (IMPORTACAO, AG, CONTA, DATA, AGO, DOCUMENTO,"),
                     QStringLiteral("  HISTORICO, VALOR, SITUACAO, OCORRENCIA)"),
                     QStringLiteral("VALUES (:XID, :XAG, :XCONTA, :XDATA, :XAGO, :XDOCUMENTO, :XHISTORICO, :XVALOR, :XSITUACAO,"),
                     QStringLiteral("  :XOCORRENCIA)")});
}

void ImportRecorder::seen(const StatementEntry& entry) {
    const QString account = QStringLiteral("%1 - %2").arg(entry.ag.trimmed(), entry.conta.trimmed());
    if (!accountSet_.contains(account)) {
        accountSet_.insert(account);
        accounts_ << account;
    }
    if (!first_.isValid() || entry.data < first_) first_ = entry.data;
    if (!last_.isValid() || entry.data > last_) last_ = entry.data;
}

void ImportRecorder::stored(const StatementEntry& entry, int occurrence) {
    store::setStatement(entries_, entries_.sql(),
                        {{QStringLiteral("XID"), id_},
                         {QStringLiteral("XAG"), entry.ag},
                         {QStringLiteral("XCONTA"), entry.conta},
                         {QStringLiteral("XDATA"), entry.data},
                         {QStringLiteral("XAGO"), entry.ago},
                         {QStringLiteral("XDOCUMENTO"), entry.documento},
                         {QStringLiteral("XHISTORICO"), entry.historico},
                         {QStringLiteral("XVALOR"), entry.valor},
                         {QStringLiteral("XSITUACAO"), entry.situacao},
                         {QStringLiteral("XOCORRENCIA"), occurrence}});
    entries_.execSql();
}

void ImportRecorder::beforeCommit(const ImportResult& counts, QStringView how) {
    store::setStatement(row_, row_.sql(),
                        {{QStringLiteral("XID"), id_},
                         {QStringLiteral("XARQUIVO"), source_.fileName.left(255)},
                         {QStringLiteral("XTAMANHO"), source_.size},
                         {QStringLiteral("XSHA256"), source_.sha256},
                         {QStringLiteral("XFORMATO"), source_.format},
                         {QStringLiteral("XESTACAO"), host_.left(255)},
                         {QStringLiteral("XINICIO"), started_},
                         {QStringLiteral("XGRAVADOS"), counts.stored},
                         {QStringLiteral("XDUPLICADOS"), counts.duplicates},
                         {QStringLiteral("XSALDOS"), counts.balances},
                         {QStringLiteral("XCONTAS"), joinedAccounts(accounts_)},
                         {QStringLiteral("XDATA_INICIAL"), first_.isValid() ? QVariant(first_) : QVariant()},
                         {QStringLiteral("XDATA_FINAL"), last_.isValid() ? QVariant(last_) : QVariant()},
                         {QStringLiteral("XSITUACAO"), how.toString()}});
    row_.execSql();
}

void ImportRecorder::close() {
    row_.close();
    entries_.close();
}

std::vector<ImportRecord> listImports(fb::Query& general) {
    return store::readFresh(general, {selectRecords(), QStringLiteral("ORDER BY ID DESC")}, {}, [](fb::Query& rows) {
        std::vector<ImportRecord> records;
        for (; !rows.eof(); rows.next()) records.push_back(readRecord(rows));
        return records;
    });
}

std::optional<ImportRecord> lastDoneImport(fb::Query& general, const QString& sha256) {
    return store::readFresh(general,
                            {selectRecords(), QStringLiteral("WHERE (SHA256 = :XSHA256) AND (SITUACAO = :XSITUACAO)"),
                             QStringLiteral("ORDER BY ID DESC ROWS 1")},
                            {{QStringLiteral("XSHA256"), sha256}, {QStringLiteral("XSITUACAO"), outcome::kDone.toString()}},
                            [](fb::Query& rows) -> std::optional<ImportRecord> {
                                if (!rows.first()) return std::nullopt;
                                return readRecord(rows);
                            });
}

QString sameFileQuestion(const ImportRecord& earlier) {
    return QStringLiteral("Este arquivo já foi importado em %1 às %2 por %3 (%4 %5). Importar mesmo assim?")
        .arg(platform::formatShortDate(earlier.started.date()), earlier.started.time().toString(QStringLiteral("HH:mm")),
             earlier.user, QString::number(earlier.stored),
             earlier.stored == 1 ? QStringLiteral("lançamento gravado") : QStringLiteral("lançamentos gravados"));
}

QString outcomeText(const QString& outcome) {
    if (outcome == outcome::kDone) return QStringLiteral("Concluída");
    if (outcome == outcome::kStopped) return QStringLiteral("Interrompida");
    if (outcome == outcome::kFailed) return QStringLiteral("Falhou");
    if (outcome == outcome::kUndone) return QStringLiteral("Desfeita");
    return QStringLiteral("Não terminou");
}

}  // namespace importer
