// What keeps a query's statement from changing a PostgreSQL database: the parser's word that
// the text is a single statement that reads, and a read-only transaction (or, inside an open
// transaction, a savepoint made read-only) around its run.
#pragma once

#include "engine.h"

#include <memory>
#include <string>

struct pg_conn;

// Refuses Sql in words naming Query unless the parser reads it as one statement that only
// reads (a text it cannot read is left for the server to refuse); then makes the connection's
// next statements read-only until the guard ends. Raises EDatabaseError with the server's text
// when the guard cannot be set up.
std::unique_ptr<TReadGuard> GuardPostgresRead(pg_conn* Conn, const std::string& Sql,
                                              const std::string& Query);
