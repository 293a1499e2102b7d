// The PostgreSQL engine's reading: statements' names quoted by the server's parser, results
// through libpq on the PGconn behind Qt SQL's QPSQL driver (Qt SQL's generic path costs ten
// times libpq's own), queries guarded to read only, and the planner's estimate of a table.
#include "postgres_engine.h"

#include "database_aliases.h"
#include "filter_sql.h"
#include "postgres_bound.h"
#include "postgres_catalog_names.h"
#include "postgres_read_guard.h"
#include "postgres_rows.h"

std::string TPostgresEngine::QueryText(QSqlDatabase& Db, const std::string& Sql) const {
    const TCatalogNameText Text = QuoteCatalogNames(Sql, *CatalogNamesOf(Db, PostgresHandle(Db)));
    if (Text.ChangesSchema) {
        // Seen before it runs: whatever reads names next reads them after the change.
        ForgetCatalogNames();
    }
    return Text.Sql;
}

std::unique_ptr<TEngineResult> TPostgresEngine::ResultOf(PGconn* Conn, TPgResultPtr R,
                                                         const std::string& Query) const {
    const ExecStatusType Status = PQresultStatus(R.get());
    if (Status == PGRES_COMMAND_OK) {
        throw EDatabaseError("The SQL statement returns no result set");
    }
    if (Status != PGRES_TUPLES_OK && PQstatus(Conn) == CONNECTION_BAD) {
        // A lost connection is no fault of the statement: libpq's own words say what went.
        throw EDatabaseError(TrimmedMessage(PQerrorMessage(Conn)));
    }
    if (Status != PGRES_TUPLES_OK) {
        const char* State = PQresultErrorField(R.get(), PG_DIAG_SQLSTATE);
        throw EDatabaseError(
            QueryRefusal(Query, State ? State : "", TrimmedMessage(PQresultErrorMessage(R.get()))));
    }
    return PostgresWholeResult(std::move(R));
}

std::unique_ptr<TEngineResult>
TPostgresEngine::OpenResult(QSqlDatabase& Db, const TAliasDef& Def, const std::string& Sql,
                            const std::string& Query, const std::vector<QVariant>& Params) const {
    PGconn* Conn = Def.DirectReads ? PostgresHandle(Db) : nullptr;
    const std::optional<TServerStatement> S =
        Conn ? ServerStatement(Conn, Sql, Params) : std::nullopt;
    if (!S) {
        return nullptr;
    }
    // One statement only, as PQexecParams takes no more.
    return ResultOf(
        Conn,
        TPgResultPtr(PQexecParams(Conn, S->Text.c_str(), int(S->Bound.Values.size()), nullptr,
                                  S->Bound.Values.data(), nullptr, nullptr, 0)),
        Query);
}

std::unique_ptr<TReadGuard> TPostgresEngine::GuardRead(QSqlDatabase& Db, const std::string& Sql,
                                                       const std::string& Query) const {
    return GuardPostgresRead(PostgresHandle(Db), Sql, Query);
}

long long TPostgresEngine::EstimatedRowCount(QSqlDatabase& Db,
                                             const std::string& SqlTableName) const {
    // The planner's estimate: the statistics where ANALYZE ran, else the table's size on
    // disk over its rows' width; never a walk.
    PGconn* Conn = PostgresHandle(Db);
    return Conn ? PlannedRows(Conn, "SELECT 1 FROM " + SqlTableName) : -1;
}

const TSqlFilterDialect& TPostgresEngine::FilterDialect() const {
    return PostgresFilterDialect();
}
