// Small SQLite files for the browser's tests, written and read with SQLite's own interface, in
// a folder of the test program's own that goes with it.
#pragma once

#include <string>

// A fresh folder under the temporary directory for this test program (Name and the process
// id); the user's settings go there too (XDG_CONFIG_HOME), not to the user's own.
std::string TestFolder(const std::string& Name);
// Runs Sql (several statements may be given) on the file at Path; throws with SQLite's message.
void SqliteExec(const std::string& Path, const std::string& Sql);
// The first column of the first row of Sql as a number.
long long SqliteNumber(const std::string& Path, const std::string& Sql);
