// A database of a browser test's own on the engine under test: an SQLite file, or a database
// on the throwaway server that scripts/with-postgres starts; written by the test's SQL and read
// back by the engine itself for what the window should show. The browser's settings go to the
// test's own folder.
#pragma once

#include "test_database.h"

#include <memory>
#include <string>
#include <vector>

class TBrowseEngineDb {
  public:
    // An empty database named after Tag; XDG_CONFIG_HOME points into its folder.
    explicit TBrowseEngineDb(const std::string& Tag);
    // What the browser opens: the file's path or the server database's URL.
    const std::string& Location() const { return FDb->Location(); }
    const std::string& Dir() const { return FDb->Dir(); }
    // Runs statements (separated by ";") on the database.
    void Exec(const std::string& Sql) const;
    // Rows of Sql in the engine's text form, NULL as "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string& Sql) const;
    // The first column of the first row of Sql as a number.
    long long Number(const std::string& Sql) const;
    // The ORDER BY clause text that sorts Column by character code on this engine, as the
    // browser sorts in memory.
    static std::string ByCode(const std::string& Column);

  private:
    std::unique_ptr<TTestDatabase> FDb;
};

// A series of integers 1..N as a subquery "n(i)" on either engine.
std::string NumbersUpTo(int N);
