// The catalog of an alias's database, for windows that show what a database holds: its tables
// and views, a table's columns with their field types and key, and its foreign keys.
#pragma once

#include "catalog_types.h"

#include <string>
#include <vector>

// Tables and views by name. Raises EDatabaseError naming the alias when it cannot be opened.
std::vector<TCatalogObject> CatalogTables(const std::string& Alias);
// A table's or a view's columns in table order (Exists false when there is none of that name).
TCatalogTable CatalogTable(const std::string& Alias, const std::string& Table);
// The foreign keys of a table, each with its columns and the referenced ones in key order.
std::vector<TCatalogForeignKey> CatalogForeignKeys(const std::string& Alias,
                                                   const std::string& Table);
