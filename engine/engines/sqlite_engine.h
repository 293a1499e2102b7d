// The SQLite engine: catalog from the pragmas, reads through the sqlite3 handle behind Qt SQL's
// driver, and SQLite's refusals in plain words (read-only, deleted or locked file).
#pragma once

#include "engine.h"

// Implements the TEngine interface for SQLite without fields of its own, so one object can serve
// several connections. Catalog lookups, reads and row estimates work on the QSqlDatabase passed
// in. Results and read guards go back as unique_ptr, so the caller owns them and decides when they
// end.
class TSqliteEngine : public TEngine {
  public:
    const char* Name() const override { return "SQLite"; }
    std::vector<TCatalogObject> Tables(QSqlDatabase& Db) const override;
    TCatalogTable Table(QSqlDatabase& Db, const std::string& Name) const override;
    std::vector<TCatalogForeignKey> ForeignKeys(QSqlDatabase& Db,
                                                const std::string& Table) const override;
    // Default arguments follow the static type: a call through TEngine takes the defaults declared
    // there, so the two declarations must agree.
    std::unique_ptr<TEngineResult>
    OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
               const std::string& Query = "The query",
               const std::vector<QVariant>& Params = {}) const override;
    std::unique_ptr<TEngineResult>
    OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                       const std::string& Query,
                       const std::vector<QVariant>& Params) const override;
    // Kept statements sit in a thread-local map, so those of Db can be found only on the thread
    // that prepared them.
    void ConnectionClosing(QSqlDatabase& Db) const override;
    std::unique_ptr<TReadGuard> GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                          const std::string& Query) const override;
    long long RowCountHint(QSqlDatabase& Db, const std::string& SqlTableName) const override;
    long long EstimatedRowCount(QSqlDatabase& Db, const std::string& SqlTableName) const override;
    bool IndexLeadsWith(QSqlDatabase& Db, const std::string& SqlTableName,
                        const std::string& Column) const override;
    std::function<void()> Interrupter(QSqlDatabase& Db) const override;
    // The condition's text and the values appended to Params belong together; joined conditions
    // must keep the same order in both.
    std::string SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                   const TValue& Value,
                                   std::vector<QVariant>& Params) const override;
    std::string ExactKeyExpression(const std::string& QuotedColumn) const override;
    // Takes no connection, only the engine's text and the alias, so it can also word a failed
    // open.
    std::string Refusal(const std::string& EngineText, const std::string& Table,
                        const std::string& Alias, const TAliasDef& Def,
                        TStatementKind Kind) const override;
    void ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const override;
    const TSqlFilterDialect& FilterDialect() const override;
};
