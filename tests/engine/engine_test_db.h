// Helpers of the engine tests: a private copy of the sample database behind the DBDEMOS
// alias, on the engine under test, and direct SQL that bypasses the datasets.
#pragma once

#include "test_database.h"

#include <string>
#include <vector>

// A copy of the generated sample database behind DBDEMOS (an SQLite file, or a database on
// the test server); the destructor gives DBDEMOS its default place back and removes the copy.
class TSampleDbCopy : public TTestDatabase {
  public:
    TSampleDbCopy() : TTestDatabase("DBDEMOS", tcSampleData) {}
    // Where the copy lies: the file's path or the server database's URL.
    const std::string& Path() const { return Location(); }
};

// The same as an SQLite file whatever engine the run tests: for what only a file has.
class TSampleFileCopy : public TTestDatabase {
  public:
    TSampleFileCopy() : TTestDatabase("DBDEMOS", tcSampleData, teSqliteFile) {}
    const std::string& Path() const { return Location(); }
};

// Rows of a query run by the engine itself, every value as text ("NULL" for null).
std::vector<std::vector<std::string>> SqlRows(const std::string& DbPath, const std::string& Sql);
// The single value of a query that yields one row and one column.
std::string SqlValue(const std::string& DbPath, const std::string& Sql);
// Runs statements directly on the database (to prepare a case the engine must meet).
void SqlExec(const std::string& DbPath, const std::string& Sql);
// Every row of a table, ordered by its first column: a fingerprint to compare before/after.
std::vector<std::vector<std::string>> TableDump(const std::string& DbPath,
                                                const std::string& Table);
