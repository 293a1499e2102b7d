// Helpers of the engine tests: a private copy of the sample database behind the DBDEMOS
// alias, and direct reads of an SQLite file that bypass the engine.
#pragma once

#include <string>
#include <vector>

// Copies the generated sample database into a fresh temporary directory and points DBDEMOS
// at the copy; the destructor gives DBDEMOS its default place back and removes the copy.
class TSampleDbCopy {
  public:
    TSampleDbCopy();
    ~TSampleDbCopy();
    TSampleDbCopy(const TSampleDbCopy&) = delete;
    TSampleDbCopy& operator=(const TSampleDbCopy&) = delete;
    const std::string& Path() const { return FPath; }
    const std::string& Dir() const { return FDir; }

  private:
    std::string FDir;
    std::string FPath;
};

// Rows of a query run by SQLite itself on the file, every value as text ("NULL" for null).
std::vector<std::vector<std::string>> SqlRows(const std::string& DbPath, const std::string& Sql);
// The single value of a query that yields one row and one column.
std::string SqlValue(const std::string& DbPath, const std::string& Sql);
// Runs statements directly on the file (to prepare a case the engine must meet).
void SqlExec(const std::string& DbPath, const std::string& Sql);
// Every row of a table, ordered by its first column: a fingerprint to compare before/after.
std::vector<std::vector<std::string>> TableDump(const std::string& DbPath,
                                                const std::string& Table);
