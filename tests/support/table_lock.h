// A lock that a connection of the test holds on a table, so that a statement of the datasets
// reading it waits at the database until the lock goes: on SQLite an exclusive transaction on
// the file, on the server an ACCESS EXCLUSIVE lock of the table in an open transaction.
#pragma once

#include <string>

class TTableLock {
  public:
    // Takes the lock on Table (its name as SQL writes it) of the database at Location.
    TTableLock(const std::string& Location, const std::string& QuotedTable);
    ~TTableLock(); // releases it
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;
    void Release();

  private:
    std::string FAlias;
};

// Statements of other sessions on the server that wait for a lock now (0 on SQLite).
int ServerStatementsWaitingForLocks(const std::string& Location);
