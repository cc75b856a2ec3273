// A connection to one database: its name, a parameter list of name=value lines, connect/disconnect.
#pragma once

#include "firebird/text_codec.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Query;
class Transaction;

class Database {
public:
    Database();
    ~Database();  // disconnects
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setDatabaseName(const QString& name);
    const QString& databaseName() const;

    // "user_name=...", "password=..." and "sql_role_name=..." go into the attachment; other lines
    // are ignored.
    QStringList& params();
    const QStringList& params() const;
    // The value of one line ("user_name"), case-insensitive name; empty when missing.
    QString paramValue(const QString& name) const;

    // How long an attach waits for a server that does not answer.
    static constexpr int kConnectTimeoutSeconds = 15;

    // How long any call on the connection (a statement's prepare, execution or fetch, a
    // transaction's start or end, the disconnect) may go unanswered before it is cancelled, and
    // the connection closed if the server does not answer that either (fb::TimedOut).
    static constexpr std::chrono::seconds kDefaultStatementTimeout{30};
    // The limit of connections made from now on (a site's setting).
    static void setDefaultStatementTimeout(std::chrono::milliseconds limit);
    static std::chrono::milliseconds defaultStatementTimeout();
    std::chrono::milliseconds statementTimeout() const;
    void setStatementTimeout(std::chrono::milliseconds limit);

    // SQL dialect 3, character set UTF8 when the database's default one is UTF8 and WIN1252
    // otherwise (texts are converted at this boundary); credentials and name go as UTF-8.
    // Throws fb::Error; a failed attach leaves nothing open.
    void connect();
    // Rolls back the transactions still active on it; never throws.
    void disconnect();
    // Every connection of the process, before the client shuts down.
    static void disconnectAll();
    bool connected() const;
    // The attachment's character set; WIN1252 until connected.
    const TextCodec& codec() const;

    Firebird::IAttachment* attachment() const;  // for Transaction and Query

private:
    void attachIn(CharSet charSet);
    QString defaultCharacterSet();

    friend class Transaction;
    friend class Query;
    void attach(Transaction* transaction);
    void detach(Transaction* transaction);
    void attach(Query* query);
    void detach(Query* query);
    // Closes the queries that read through it, before it commits or rolls back.
    void transactionEnding(Transaction* transaction);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace fb
