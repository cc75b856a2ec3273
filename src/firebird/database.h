// A connection to one database: its name, a parameter list of name=value lines, connect/disconnect.
#pragma once

#include <QString>
#include <QStringList>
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

    // "user_name=..." and "password=..." go into the attachment; other lines are ignored.
    QStringList& params();
    const QStringList& params() const;
    // The value of one line ("user_name"), case-insensitive name; empty when missing.
    QString paramValue(const QString& name) const;

    // SQL dialect 3, character set WIN1252 (texts are converted at this boundary).
    // Throws fb::Error; a failed attach leaves nothing open.
    void connect();
    // Rolls back the transactions still active on it; never throws.
    void disconnect();
    bool connected() const;

    Firebird::IAttachment* attachment() const;  // for Transaction and Query

private:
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
