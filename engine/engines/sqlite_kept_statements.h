// SQLite statements kept prepared on a connection for texts that run again and again with other
// values (a paged table's next pages): a few per connection, found by their text, on the thread
// that uses the connection.
#pragma once

#include <sqlite3.h>

#include <string>

// A statement for Sql on H, ready to bind: one kept from an earlier run (reset, no values
// bound), else newly prepared. Null when SQLite refuses the text (Rc and H's error say why).
sqlite3_stmt* TakeKeptStatement(sqlite3* H, const std::string& Sql, int& Rc);
// Gives back a statement TakeKeptStatement gave: reset at once (it holds no read transaction
// while kept) and kept for the next run of its text; finalized when its connection's
// statements were let go meanwhile.
void GiveBackKeptStatement(sqlite3_stmt* S);
// Finalizes every statement kept for H: its connection is about to close, which SQLite refuses
// while any statement of it lives. One still being read is finalized when given back.
void ForgetKeptStatements(sqlite3* H);
// Statements kept for H now (tests).
size_t KeptStatementCount(sqlite3* H);
