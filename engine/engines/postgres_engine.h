// The PostgreSQL engine: catalog from the system catalogs, mixed-case names quoted in query
// texts, reads through libpq on the connection behind Qt SQL's driver, and the server's
// refusals in plain words (a server gone away among them).
#pragma once

#include "engine.h"
#include "postgres_client.h"

class TPostgresEngine : public TEngine {
  public:
    const char* Name() const override { return "PostgreSQL"; }
    std::vector<TCatalogObject> Tables(QSqlDatabase& Db) const override;
    TCatalogTable Table(QSqlDatabase& Db, const std::string& Name) const override;
    std::vector<TCatalogForeignKey> ForeignKeys(QSqlDatabase& Db,
                                                const std::string& Table) const override;
    std::string QueryText(QSqlDatabase& Db, const std::string& Sql) const override;
    std::unique_ptr<TEngineResult>
    OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
               const std::string& Query = "The query",
               const std::vector<QVariant>& Params = {}) const override;
    std::unique_ptr<TEngineResult>
    OpenPreparedResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                       const std::string& Query,
                       const std::vector<QVariant>& Params) const override;
    void ConnectionClosing(QSqlDatabase& Db) const override;
    std::unique_ptr<TReadGuard> GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                          const std::string& Query) const override;
    std::string QueryRefusal(const std::string& Query, const std::string& Code,
                             const std::string& EngineText) const override;
    std::unique_ptr<TEngineResult> OpenStreamedResult(QSqlDatabase& Db, const TAliasDef& Def,
                                                      const std::string& Sql) const override;
    QVariant Parameter(TFieldType Type, const TValue& Value) const override;
    std::string SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                   const TValue& Value,
                                   std::vector<QVariant>& Params) const override;
    std::string ExactKeyExpression(const std::string& QuotedColumn) const override;
    bool StoresExactly(TFieldType Type) const override;
    std::string Refusal(const std::string& EngineText, const std::string& Table,
                        const std::string& Alias, const TAliasDef& Def,
                        TStatementKind Kind) const override;
    bool ConnectionLost(const QSqlDatabase& Db) const override;
    void ConnectionOpened(QSqlDatabase& Db, const TAliasDef& Def) const override;
    long long EstimatedRowCount(QSqlDatabase& Db, const std::string& SqlTableName) const override;
    std::function<void()> Interrupter(QSqlDatabase& Db) const override;
    const TSqlFilterDialect& FilterDialect() const override;
    std::string WritingTransactionId(QSqlDatabase& Db) const override;
    TTransactionFate TransactionFate(QSqlDatabase& Db, const std::string& Id) const override;

  private:
    // R (run on Conn) as a result to read, or its refusal in QueryRefusal's words for Query;
    // a lost connection in libpq's own words.
    std::unique_ptr<TEngineResult> ResultOf(PGconn* Conn, TPgResultPtr R,
                                            const std::string& Query) const;
};

// The field type of a PostgreSQL type (its oid and type modifier, as libpq and pg_attribute
// give them): integers, floats, numeric(p,s) by the declared-type map, dates and times,
// varchar(n) and char(n) with their length, bytea as a blob, anything else as a string.
TColumnType FieldTypeOfPostgres(unsigned Oid, int TypeModifier);
