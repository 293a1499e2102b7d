// The database the browser shows: a location as the user writes it (an SQLite file's path, or
// postgresql://user@host:port/name) opened under an alias named as the user gave it.
#pragma once

#include <string>

// The alias name for Location: the location as shown (never a password), so that every
// message of the engine names the database as the user gave it.
std::string BrowseAliasName(const std::string& Location);
// Defines Alias for Location and opens it; raises EDatabaseError saying why it cannot (a file
// that does not exist is never created).
void DefineBrowseAlias(const std::string& Alias, const std::string& Location);
// Alias's database as windows and settings may name it: the file, or the URL without password.
std::string ShownBrowseLocation(const std::string& Alias);
// The key the browser's settings keep Alias's database under: an SQLite file by its canonical
// path (the same file however it was named), a server's URL without password.
std::string BrowseSettingsKey(const std::string& Alias);
