// What differs between the database engines behind an alias (SQLite, PostgreSQL): reading the
// catalog, quoting identifiers, the text a query runs as, fast reading through the engine's own
// client library, bound values and plain-word messages. The datasets use only this interface.
#pragma once

#include "catalog_types.h"
#include "db_types.h"
#include "field_type_map.h"
#include "record_store.h"

#include <QSqlDatabase>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TAliasDef;
class TSqlFilterDialect;

// The kind of statement the engine refused, where its words depend on it: a failed reference
// means another thing on a delete (other records refer to the row) than on an insert.
enum TStatementKind : uint8_t { skRead, skInsert, skUpdate, skDelete };
// What a database says of a transaction whose commit's answer was lost: committed, not
// committed (rolled back, or never seen by the server that now takes writes), or not yet known.
enum TTransactionFate : uint8_t { tfCommitted, tfNotCommitted, tfUnknown };

// A result read through the engine's own client library on the connection's native handle.
class TEngineResult {
  public:
    virtual ~TEngineResult() = default;
    virtual int ColumnCount() const = 0;
    virtual std::string ColumnName(int Column) const = 0;
    // Field type of a result column: from the declared type of the column it comes from, or
    // for an expression from the type or class of its values.
    virtual TColumnType ColumnType(int Column) const = 0;
    // Appends every row to Store: store column c takes result column ResultColumns[c] (-1:
    // none, left null), converted to Types[c]. Raises EDatabaseError with Context.
    virtual void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                          const std::vector<int>& ResultColumns, const std::string& Context) = 0;
    // The same, calling EachRow once a row is in the store; Value then gives that row's value
    // of a result column as Qt SQL would (SQLite: in its storage class; PostgreSQL: text).
    virtual void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                          const std::vector<int>& ResultColumns, const std::string& Context,
                          const std::function<void()>& EachRow);
    virtual QVariant Value(int Column) const;
};

// Held while a query's statement runs and its rows are read; ending it (destruction) ends
// what kept the statement from writing.
class TReadGuard {
  public:
    virtual ~TReadGuard() = default;
};

// "Query 'X' can only read; " followed by Why: the refusal of a query that would write.
std::string ReadOnlyRefusal(const std::string& Query, const std::string& Why);

class TEngine {
  public:
    virtual ~TEngine() = default;
    // The engine's name in messages ("SQLite", "PostgreSQL").
    virtual const char* Name() const = 0;

    // An identifier as SQL names it: double quotes, a quote inside doubled (both engines).
    virtual std::string QuoteIdentifier(const std::string& Name) const;

    // Tables and views of the database, by name.
    virtual std::vector<TCatalogObject> Tables(QSqlDatabase& Db) const = 0;
    // A table's or a view's columns in table order with their key positions; Exists false
    // when the database has none of that name. Raises EDatabaseError when the catalog cannot
    // be read.
    virtual TCatalogTable Table(QSqlDatabase& Db, const std::string& Name) const = 0;
    // The foreign keys of a table, each with its columns in key order.
    virtual std::vector<TCatalogForeignKey> ForeignKeys(QSqlDatabase& Db,
                                                        const std::string& Table) const = 0;

    // The SQL text a query runs as on this engine (the text as written for SQLite; for
    // PostgreSQL, unquoted names that match the catalog's mixed-case names get quoted).
    virtual std::string QueryText(QSqlDatabase& Db, const std::string& Sql) const;

    // Runs an SQL text that reads through the native handle; null when the engine or the
    // alias has no native path, or none for these bound values (reads then go through Qt SQL).
    // Params are bound to the text's ? marks in order, as Qt SQL binds them (the server's
    // engine numbers the marks its scanner reads as marks, and sends the values as text). Raises
    // EDatabaseError when the text is refused or returns no result, in QueryRefusal's words for
    // Query. A query's own text runs under GuardRead.
    virtual std::unique_ptr<TEngineResult>
    OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
               const std::string& Query = "The query",
               const std::vector<QVariant>& Params = {}) const;
    // The same for a statement that runs again and again with other values (a paged table's
    // next pages): the engine keeps it prepared on Db, by its text, and binds the values anew
    // each time, until Db closes (ConnectionClosing). Default: OpenResult.
    virtual std::unique_ptr<TEngineResult>
    OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                       const std::string& Query, const std::vector<QVariant>& Params) const;
    // Db is about to be closed: what the engine kept for it (prepared statements) goes first.
    virtual void ConnectionClosing(QSqlDatabase& Db) const;
    // The same for a table's rows read whole and loaded at once: the engine may send them a
    // slice at a time, holding the connection until LoadRows ends or the result goes.
    virtual std::unique_ptr<TEngineResult>
    OpenStreamedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql) const;

    // Refuses Sql (the text as it will run) unless it is a single statement that only reads,
    // in words naming Query ("Query 'OrderQry'"), and keeps the database from being changed
    // while it runs and its rows are read, whatever path reads them. Ending the guard (null
    // when nothing needs ending) leaves the connection and a transaction open on it usable
    // and as they were.
    virtual std::unique_ptr<TReadGuard> GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                                  const std::string& Query) const = 0;
    // The words for a query's statement that the engine refused: Code is the engine's error
    // code (as Qt SQL's nativeErrorCode gives it), EngineText its message.
    virtual std::string QueryRefusal(const std::string& Query, const std::string& Code,
                                     const std::string& EngineText) const;
    // The number of rows a table holds when it is cheap to know (-1 otherwise), so that the
    // store is sized once before a load.
    virtual long long RowCountHint(QSqlDatabase& Db, const std::string& SqlTableName) const;
    // About how many rows a table holds, from what the database knows without a walk (its
    // statistics, the span of its row ids); -1 when it knows nothing cheap.
    virtual long long EstimatedRowCount(QSqlDatabase& Db, const std::string& SqlTableName) const;
    // Whether an index of the table (SQL name) has Column first and compares it by character
    // code, so that ordering by it reads the index; false when the engine does not say.
    virtual bool IndexLeadsWith(QSqlDatabase& Db, const std::string& SqlTableName,
                                const std::string& Column) const;
    // A call that stops the statement running on Db, safe from any thread while Db stays
    // open (a background count given up), and returning within a moment even when the server
    // does not answer; empty when the engine has none.
    virtual std::function<void()> Interrupter(QSqlDatabase& Db) const;

    // The value bound for a store value of a field of type Type.
    virtual QVariant Parameter(TFieldType Type, const TValue& Value) const;
    // The condition that holds where the column holds Value, its bound values added to Params
    // (null values test IS NULL, the empty string tests for the empty text).
    virtual std::string SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                           const TValue& Value,
                                           std::vector<QVariant>& Params) const;
    // An expression that reads a key column's stored value exactly, as bound back later (a
    // record keeps a time stamp to the second, a numeric as a double); empty when the engine
    // has none, and a table is then read whole rather than paged by keys it cannot repeat.
    virtual std::string ExactKeyExpression(const std::string& QuotedColumn) const;
    // True when the store holds a value of a column of type Type exactly as the database
    // does (the server's integers), so that a key of such columns needs no second read.
    virtual bool StoresExactly(TFieldType Type) const;

    // A refusal of the engine in plain words, naming Table (may be empty) and the database
    // of Alias: what happened ("the database file is read-only"), then the engine's own text.
    // Kind is the statement refused.
    virtual std::string Refusal(const std::string& EngineText, const std::string& Table,
                                const std::string& Alias, const TAliasDef& Def,
                                TStatementKind Kind) const = 0;

  protected:
    // Plain words for a refused constraint, as either engine words it ("UNIQUE constraint
    // failed", "violates unique constraint"); null for other texts. A failed reference is told
    // by its direction: the server names it, SQLite's text does not, so Kind decides there.
    static const char* ConstraintWords(const std::string& EngineText, TStatementKind Kind);

  public:
    // True when the connection to the database was lost, so that the next use opens it again.
    virtual bool ConnectionLost(const QSqlDatabase& Db) const;
    // Sets what the engine's sessions need on a new connection (PostgreSQL: ISO dates, and
    // the alias's BusyTimeout as the time a write waits for another user's lock; SQLite: the
    // letter-case folding functions of filters).
    virtual void ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const;
    // How a filter is written as an SQL condition on this engine.
    virtual const TSqlFilterDialect& FilterDialect() const = 0;
    // The id of the open transaction on Db once it has written something, for asking its fate
    // should the answer to its commit be lost; empty when it has written nothing or the engine
    // cannot lose a commit's answer (SQLite).
    virtual std::string WritingTransactionId(QSqlDatabase& Db) const;
    // Whether the transaction Id (taken on a connection since lost) was committed, asked on Db,
    // a connection to whichever server takes writes now. Raises EDatabaseError when the
    // question cannot be asked (no server answers yet).
    virtual TTransactionFate TransactionFate(QSqlDatabase& Db, const std::string& Id) const;
};

// Raises the error of a stored value that does not read as its column's type: Context (which
// table or query), the column, the record's number from 1 and the value. A blank in its place
// would hide the stored value, and a later change would be checked against the wrong one.
[[noreturn]] void RaiseUnreadableValue(const std::string& Context, const std::string& Column,
                                       size_t Record, std::string_view Text, TFieldType Type);

// The engine of a Qt SQL driver name ("QSQLITE", "QPSQL"); raises EDatabaseError for others.
const TEngine& EngineOfDriver(const std::string& Driver);
