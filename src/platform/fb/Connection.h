#pragma once

#include "platform/fb/Error.h"
#include "platform/fb/Value.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace fb {

struct ConnectParams
{
    QString database;                 // "path" (embedded) or "host:path" (server)
    QString user = QStringLiteral("sysdba");
    std::optional<QString> password;  // no password parameter at all when empty
    QString role = QStringLiteral("RoleName");
    QString charset = QStringLiteral("WIN1252");
    int dialect = 3;
};

struct Column
{
    QString name;      // field name as described by the server
    QString alias;     // alias given in the statement (the name the program uses)
    QString relation;
    unsigned sqlType = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    bool nullable = true;
};

// Rows read whole into memory.
class ResultSet
{
public:
    QVector<Column> columns;
    QVector<QVector<Value>> rows;

    int columnIndex(const QString &name) const;  // by alias, case-insensitive; -1 if none
    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    const Value &at(int row, int column) const { return rows.at(row).at(column); }
    Value value(int row, const QString &column) const;
};

struct TransactionState;
struct CursorState;
struct AttachmentState;

// Rows kept as the server sent them, each row's message one after another;
// a cell becomes a value only when asked for. A copy shares the rows. Not
// for statements with a BLOB column (a BLOB is read through its
// transaction): see Cursor::fetchAll.
class RawRows
{
public:
    RawRows();
    int size() const;
    const QVector<Column> &columns() const;
    bool isNull(int row, int column) const;
    Value value(int row, int column) const;

private:
    friend class Cursor;
    struct Data;
    std::shared_ptr<const Data> d;
};

// A result read row by row; keeps its statement and transaction alive.
class Cursor
{
public:
    Cursor();
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) noexcept;
    ~Cursor();

    const QVector<Column> &columns() const;
    bool next();                                // false at the end
    const QVector<Value> &values() const;       // the current row
    void close();

    // For reading many rows of numbers: the next row is left as the server
    // sent it and read column by column below, without building values
    // (values() is not filled). False at the end.
    bool fetch();
    bool isNull(int column) const;
    qint64 integer(int column) const;    // integers; exact numerics truncated
    qint64 cents(int column) const;      // exact numerics (integers times 100)
    qint64 julianDay(int column) const;  // dates, as QDate::toJulianDay

    // Whether fetchAll can keep this statement's rows (it has no BLOB column).
    bool rawKeepable() const;
    // Every remaining row fetched straight into `rows` (which starts anew),
    // nothing decoded; the cursor is closed at the end.
    void fetchAll(RawRows &rows);

private:
    void adianta();  // fetches the first row now; next() hands it out
    friend class Transaction;
    friend class Connection;
    std::unique_ptr<CursorState> d;
};

// Read committed, record versions, waiting on lock conflicts; commit ends
// the transaction. Rolled back when destroyed while still active.
class Transaction
{
public:
    Transaction();
    Transaction(Transaction &&) noexcept;
    Transaction &operator=(Transaction &&) noexcept;
    ~Transaction();

    bool isActive() const;
    qint64 execute(const QString &sql, const Params &params = {});  // rows affected
    // Runs a statement that gives back one row (INSERT, UPDATE or DELETE ...
    // RETURNING, EXECUTE PROCEDURE) and returns it: an UPDATE or DELETE that
    // found no row gives nulls. One request, where execute() asks the server
    // again for the rows affected.
    QVector<Value> executeReturning(const QString &sql, const Params &params = {});
    ResultSet select(const QString &sql, const Params &params = {});
    Cursor open(const QString &sql, const Params &params = {});
    void commit();
    void rollback();

private:
    friend class Connection;
    std::shared_ptr<TransactionState> d;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectParams &params);
    // Opens on a worker thread and returns at once, so that the caller can
    // go on with other work while the engine loads and attaches.
    // finishOpen() waits for it and throws what open() would have thrown.
    // Any other call waits for the worker first (a failure is then kept for
    // finishOpen()). done, when given, is called on the worker thread once
    // the attach has ended either way (to wake the caller's thread); this
    // connection is not to be used from there.
    void openInBackground(const ConnectParams &params, std::function<void()> done = {});
    void finishOpen();
    void close();
    bool isOpen() const;
    // A call on this connection failed because the link to the server broke.
    // The next begin() (every statement starts with one) opens the
    // connection again with the same parameters; until the server answers
    // it throws a connection-lost error.
    bool isLost() const;
    // Drops the broken attachment and opens a new one (throws while the
    // server cannot be reached; the connection then stays lost).
    void reconnect();
    const ConnectParams &params() const { return m_params; }
    // The password changed on the server: a reopening after a lost link uses the new one.
    void setPassword(const QString &password) { m_params.password = password; }
    // A statement that sets up the session (context variables the server
    // forgets with the attachment): read now and again on every attachment
    // reconnect() makes. An empty text forgets it.
    void defineSessao(const QString &sql, const Params &params = {});
    // Something kept with this attachment (null when none): it goes with the
    // attachment, so a reconnection or another database never finds it.
    std::shared_ptr<void> guardado(const QString &chave) const;
    void guarda(const QString &chave, std::shared_ptr<void> valor);  // null forgets it

    Transaction begin(bool readOnly = false);

    // Stops what this attachment is doing (a statement waiting on another
    // station's lock included): it fails with the engine's "operation was
    // cancelled"; with nothing running, the next one does. Called from
    // another thread while this one works (Ctrl+C); never throws.
    void cancelaOperacao();

    // Runs in a transaction of its own, committed at once.
    qint64 execute(const QString &sql, const Params &params = {});
    // Reads in the connection's read-only read-committed transaction, kept
    // open: each read sees what was committed before it, as in a transaction
    // of its own, without starting and committing one.
    ResultSet select(const QString &sql, const Params &params = {});
    Cursor open(const QString &sql, const Params &params = {});
    // Prepares the statements not kept yet and keeps them, so that their
    // first run costs no request to prepare (a window's fixed statements,
    // prepared while it opens rather than when the clerk saves).
    void prepara(const QStringList &sqls);

    // Creates an empty database (default character set WIN1252, dialect 3)
    // and detaches from it.
    static void createDatabase(const ConnectParams &params, int pageSize = 8192);
    // Drops the open database and closes the connection.
    void dropDatabase();

private:
    struct PendingOpen;
    Transaction startTransaction(bool readOnly);
    Transaction leitura();
    // Joins a background open and takes over its attachment or its error.
    void waitOpen();

    std::unique_ptr<PendingOpen> m_pending;
    std::exception_ptr m_openError;  // of a background open, until finishOpen()
    std::shared_ptr<AttachmentState> m_att;
    ConnectParams m_params;
    bool m_lost = false;  // closed because the link broke: reopen on the next begin()
    QString m_sessao;
    Params m_sessaoParams;
};

} // namespace fb
