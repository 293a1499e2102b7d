// Where a PostgreSQL server's log stands, so that reading on a standby can wait until it shows
// a write that was committed on the primary.
#pragma once

#include <QSqlDatabase>

#include <string>

// The primary's log position after what this connection has committed; empty when the
// server cannot tell (a standby, a lost connection).
std::string PostgresWrittenTo(QSqlDatabase& Db);
// True when the server of Db shows everything up to Position: a standby that has replayed it,
// or a primary. Waits at most WaitMs (0: asks once).
bool PostgresReplayed(QSqlDatabase& Db, const std::string& Position, int WaitMs);
