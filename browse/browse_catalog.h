// What the browser needs to know of a database: its tables and views, a table's columns, and
// its foreign keys, read from the engine's own catalog.
#pragma once

#include "field_type_map.h"

#include <string>
#include <vector>

struct TBrowseObject {
    std::string Name;
    bool View = false;
};

struct TBrowseColumn {
    std::string Name;
    TColumnType Type;
    bool NotNull = false;
    int KeyPosition = 0; // 1-based place in the primary key, 0 when none
};

struct TBrowseForeignKey {
    std::vector<std::string> Columns;           // in this table
    std::string ReferencedTable;
    std::vector<std::string> ReferencedColumns; // in the referenced table, same order
};

// Opens the database at Location (an SQLite file's path) as Alias; raises EDatabaseError
// saying why it cannot.
void DefineBrowseAlias(const std::string& Alias, const std::string& Location);
// Tables and views by name.
std::vector<TBrowseObject> BrowseObjects(const std::string& Alias);
// A table's or view's columns in table order; empty when there is no such table.
std::vector<TBrowseColumn> BrowseColumns(const std::string& Alias, const std::string& Table);
// The table's foreign keys.
std::vector<TBrowseForeignKey> BrowseForeignKeys(const std::string& Alias,
                                                 const std::string& Table);
