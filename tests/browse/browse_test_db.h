// A database made by the browser's tests: departments, and 100,000 people with a foreign key
// to their department, blanks, long text, date-times with times of day and a CHECK that refuses
// negative salaries; plus a view. SQLite itself answers the counts the tests compare with.
#pragma once

#include <string>

// Writes the database at Path (replacing a file there), in one transaction.
void WriteBrowseTestDb(const std::string& Path);
// A folder of the test program's own (Tag and the process id name it) holding that database,
// whose path it returns, and the settings the browser writes (XDG_CONFIG_HOME points there, so
// the user's own are never touched).
std::string MakeBrowseTestFolder(const std::string& Tag);
// Removes the folder of the database at Path.
void RemoveBrowseTestFolder(const std::string& Path);
// SELECT count(*) FROM people WHERE Where, run by SQLite on the file.
long long SqliteCount(const std::string& Path, const std::string& Where);
// The first column of the first row of Sql, as text ("" for none or null).
std::string SqliteText(const std::string& Path, const std::string& Sql);

constexpr int PeopleCount = 100000;
