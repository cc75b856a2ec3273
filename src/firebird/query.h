// A statement on a connection and a transaction: SQL text in lines with named :PARAM parameters,
// bound values, and a result read lazily in chunks of 1000 rows into a row buffer, each row
// decoded when first read.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace fb {

class Database;
class Transaction;

// One field of the current row, read by column name.
class Field {
public:
    Field(const QVariant& value, QString name) : value_(value), name_(std::move(name)) {}

    bool isNull() const;
    QString asString() const;      // null gives ""; a date as the regional short date
    double asDouble() const;       // null gives 0
    qint64 asInteger() const;      // null gives 0
    QDateTime asDateTime() const;  // null gives the origin of the date-time scale
    QDate asDate() const;          // null gives the origin's date
    const QVariant& value() const { return value_; }

private:
    QVariant value_;
    QString name_;
};

class Query : public QObject {
    Q_OBJECT
public:
    static constexpr int kFetchChunk = 1000;

    Query(Database& database, Transaction& transaction, QObject* parent = nullptr);
    ~Query() override;
    Q_DISABLE_COPY_MOVE(Query)

    Database& database() const { return database_; }
    Transaction& transaction() const { return *transaction_; }
    // The statement stays prepared; it is executed with whichever transaction is set.
    void setTransaction(Transaction& transaction);

    // Replacing the text with a different one drops the prepared statement and the bindings.
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return sql_; }
    // The parameter names of the text, in order of first appearance (upper case).
    QStringList paramNames() const;

    // QString, double, int/qint64, QDate, QDateTime, or a null QVariant for NULL.
    // An unknown name throws fb::Error naming it.
    void setParam(const QString& name, const QVariant& value);
    // The same by the name's place in paramNames(): a statement of many parameters is bound
    // without a search per value.
    void setParamAt(int index, const QVariant& value);
    void clearParams();

    // Prepares when needed, executes with the transaction, and reads the first rows: a chunk,
    // or as many as setOpeningRows asked for (a list shown at once needs only its first screen).
    void open();
    void setOpeningRows(int rows) { openingRows_ = rows; }
    // The same for a statement whose result is a single row, in one request to the server and
    // without a cursor: more than one row fails.
    void openRow();
    // Executes a statement that returns no rows (insert, update, delete).
    void execSql();
    // The same, except that a write another transaction's lock refuses (in a transaction that does
    // not wait) gives false and leaves the transaction active with what it holds: the server
    // undoes only the statement. Any other failure ends the transaction, as execSql does.
    bool execSqlUnlessLocked();
    void close();
    bool isOpen() const;

    // Navigation over the result; the current row is where fields are read.
    bool first();          // false when the result is empty
    bool next();           // false (and eof) past the last row
    bool last();           // fetches everything
    bool moveTo(int row);  // fetches up to `row`; false when it does not exist
    bool eof() const;
    int currentRow() const;  // -1 when empty or closed

    // Rows read so far; after last() (or once the cursor is exhausted) the full count.
    int rowCount() const;
    bool allFetched() const;
    // Reads one more chunk; false when nothing more came.
    bool fetchMore();

    QStringList columnNames() const;
    int columnIndex(const QString& name) const;  // -1 when missing (case-insensitive)
    // Decodes the whole row on its first reading; the value stays valid until the query closes.
    const QVariant& value(int row, int column) const;
    // The value decoded afresh and not kept: a scan of one column over many rows then decodes
    // nothing else of them.
    QVariant peekValue(int row, int column) const;
    Field field(const QString& name) const;  // of the current row; unknown name throws

signals:
    // After open(): the buffer holds its first chunk.
    void opened();
    // Before close() discards the rows.
    void aboutToClose();
    // New rows [from, to] are in the buffer.
    void rowsFetched(int from, int to);
    void currentRowChanged(int row);

private:
    friend class Database;
    void setCurrent(int row);
    void prepare();
    void open(bool singleRow);
    void execute();
    int fetchChunk(int rows = kFetchChunk);  // rows read; no signal
    void releaseCursor();
    void attachmentGone();  // the connection closes: the statement goes with it

    Database& database_;
    Transaction* transaction_;
    QStringList sql_;
    int openingRows_ = kFetchChunk;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace fb
