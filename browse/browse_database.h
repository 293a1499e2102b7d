// The database the browser shows: a location as the user writes it (an SQLite file's path, or
// postgresql://user@host:port/name) opened under an alias.
#pragma once

#include <string>

// Defines Alias for Location and opens it; raises EDatabaseError saying why it cannot (a file
// that does not exist is never created).
void DefineBrowseAlias(const std::string& Alias, const std::string& Location);
// Alias's database as windows and settings may name it: the file, or the URL without password.
std::string ShownBrowseLocation(const std::string& Alias);
