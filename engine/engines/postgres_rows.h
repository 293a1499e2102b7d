// Reading PostgreSQL rows through libpq, shared by the engine's whole results and its results
// streamed a slice at a time.
#pragma once

#include "engine.h"
#include "postgres_client.h"

// The rows the planner expects the read-only statement Sql to give (its estimate, never a
// walk); -1 when it says nothing.
long long PlannedRows(PGconn* Conn, const std::string& Sql);
// Appends the rows of R to Store, as TEngineResult::LoadRows describes; with Reserve the
// store is sized for them first (a single result; a stream lets its columns grow).
void LoadPostgresRows(PGresult* R, TRecordStore& Store, const std::vector<TFieldType>& Types,
                      const std::vector<int>& ResultColumns, const std::string& Context,
                      bool Reserve);
// A result held whole (PGRES_TUPLES_OK) as the engine's result.
std::unique_ptr<TEngineResult> PostgresWholeResult(TPgResultPtr R);
