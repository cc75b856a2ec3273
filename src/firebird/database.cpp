// The attachment and the registry of what lives on it, so that a disconnect or the end of a
// transaction can close what depends on it.
#include "firebird/database.h"

#include "firebird/client_p.h"
#include "firebird/client_shutdown.h"
#include "firebird/credentials_p.h"
#include "firebird/query.h"
#include "firebird/transaction.h"
#include "firebird/watchdog_p.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace fb {

using namespace client;

namespace {

std::chrono::milliseconds defaultLimit = Database::kDefaultStatementTimeout;

constexpr std::chrono::milliseconds kLockedFileRetry(2000);

// Every connection object of the process, so that none is left attached when the client shuts down.
std::vector<Database*>& liveDatabases() {
    static std::vector<Database*> databases;
    return databases;
}

}  // namespace

struct Database::State {
    QString name;
    QStringList params;
    Ref<Firebird::IProvider> provider;
    Firebird::IAttachment* attachment = nullptr;
    TextCodec codec;
    std::chrono::milliseconds statementTimeout = defaultLimit;
    std::vector<Transaction*> transactions;
    std::vector<Query*> queries;
};

Database::Database() : state_(std::make_unique<State>()) { liveDatabases().push_back(this); }

// Its transactions and queries are destroyed first: their owners declare them after it.
Database::~Database() {
    Q_ASSERT_X(state_->transactions.empty() && state_->queries.empty(), "fb::Database",
               "a transaction or query outlives its connection");
    std::erase(liveDatabases(), this);
    disconnect();
}

void Database::setDatabaseName(const QString& name) { state_->name = name; }
const QString& Database::databaseName() const { return state_->name; }
QStringList& Database::params() { return state_->params; }
const QStringList& Database::params() const { return state_->params; }

std::optional<QString> findParam(const QStringList& params, const QString& name) {
    for (const QString& line : params) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return std::nullopt;
}

QString Database::paramValue(const QString& name) const { return findParam(state_->params, name).value_or(QString()); }

void Database::setDefaultStatementTimeout(std::chrono::milliseconds limit) { defaultLimit = limit; }
std::chrono::milliseconds Database::defaultStatementTimeout() { return defaultLimit; }
std::chrono::milliseconds Database::statementTimeout() const { return state_->statementTimeout; }
void Database::setStatementTimeout(std::chrono::milliseconds limit) { state_->statementTimeout = limit; }

void Database::connect() {
    if (connected()) return;
    if (clientShutDown()) throw Error(Fault::ClientShutDown);
    attachIn(CharSet::Win1252);
    QString charSet;
    try {
        charSet = defaultCharacterSet();
    } catch (...) {
        disconnect();
        throw;
    }
    // Texts that other programs stored outside Windows-1252 read back whole only in UTF8.
    if (charSet == QLatin1String("UTF8") || charSet == QLatin1String("UNICODE_FSS")) {
        disconnect();
        attachIn(CharSet::Utf8);
    }
}

void Database::attachIn(CharSet charSet) {
    Status status;
    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    Owned<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
    // Every string of the block is UTF-8: without the marker the client reads them in the
    // system's encoding and refuses a password with an accented letter.
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    insertCredentials(state_->params, isc_dpb_user_name, isc_dpb_password,
                      [&](unsigned char tag, const char* utf8) { dpb->insertString(&status, tag, utf8); });
    const WipedBlock wiped(*dpb);
    // The role's grants count for this attachment; the server ignores a role the user was not granted.
    if (const std::optional<QString> role = findParam(state_->params, QStringLiteral("sql_role_name"));
        role && !role->isEmpty())
        dpb->insertString(&status, isc_dpb_sql_role_name, role->toUtf8().constData());
    const TextCodec codec(charSet);
    dpb->insertString(&status, isc_dpb_lc_ctype, codec.name());
    dpb->insertInt(&status, isc_dpb_sql_dialect, kSqlDialect);
    dpb->insertInt(&status, isc_dpb_connect_timeout, kConnectTimeoutSeconds);
    const QByteArray name = state_->name.toUtf8();
    const KeptSignalHandlers signalHandlers;
    // Just after the last attachment of a file ends, the engine may hold the file's exclusive lock
    // a moment longer; an attach in that moment is refused as if another program held the file.
    // A program that really holds it still gets the refusal, a little later.
    const auto giveUp = std::chrono::steady_clock::now() + kLockedFileRetry;
    for (auto pause = std::chrono::milliseconds(5);; pause = std::min(pause * 2, std::chrono::milliseconds(200))) {
        try {
            state_->attachment = provider->attachDatabase(&status, name.constData(), dpb->getBufferLength(&status),
                                                          dpb->getBuffer(&status));
            break;
        } catch (const Error& error) {
            if (!error.hasCode(isc_already_opened) || std::chrono::steady_clock::now() >= giveUp) throw;
            std::this_thread::sleep_for(pause);
        }
    }
    state_->provider = std::move(provider);
    state_->codec = codec;
}

QString Database::defaultCharacterSet() {
    Transaction transaction(*this);
    Query query(*this, transaction);
    transaction.start();
    query.setSql({QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")});
    query.open();
    return query.value(0, 0).toString().trimmed().toUpper();
}

void Database::disconnect() {
    if (!connected()) return;
    for (Query* query : state_->queries) query->attachmentGone();
    for (Transaction* transaction : state_->transactions) transaction->forget();
    Ref<Firebird::IAttachment> attachment(state_->attachment);
    try {
        // A server that stopped answering gets its connection closed instead.
        watched(*this, WatchedWork::Statement, [&] {
            Status status;
            attachment->detach(&status);
            attachment.release();
        });
    } catch (const Error&) {
        // A lost connection cannot be detached cleanly; releasing the handle frees it all.
    }
    state_->attachment = nullptr;
    state_->provider.reset();
    state_->codec = TextCodec();
}

void Database::disconnectAll() {
    for (Database* database : liveDatabases()) database->disconnect();
}

bool Database::connected() const { return state_->attachment != nullptr; }

const TextCodec& Database::codec() const { return state_->codec; }

Firebird::IAttachment* Database::attachment() const { return state_->attachment; }

void Database::attach(Transaction* transaction) { state_->transactions.push_back(transaction); }

void Database::detach(Transaction* transaction) { std::erase(state_->transactions, transaction); }

void Database::attach(Query* query) { state_->queries.push_back(query); }

void Database::detach(Query* query) { std::erase(state_->queries, query); }

void Database::transactionEnding(Transaction* transaction) {
    for (Query* query : state_->queries)
        if (&query->transaction() == transaction) query->close();
}

}  // namespace fb
