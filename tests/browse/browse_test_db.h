// A database made by the browser's tests: departments, and 100,000 people with a foreign key
// to their department, blanks, long text, date-times with times of day and a CHECK that refuses
// negative salaries; plus a view. SQLite itself answers the counts the tests compare with.
#pragma once

#include <string>

// Writes the database at Path (replacing a file there), in one transaction.
void WriteBrowseTestDb(const std::string& Path);
// SELECT count(*) FROM people WHERE Where, run by SQLite on the file.
long long SqliteCount(const std::string& Path, const std::string& Where);
// The first column of the first row of Sql, as text ("" for none or null).
std::string SqliteText(const std::string& Path, const std::string& Sql);

constexpr int PeopleCount = 100000;
