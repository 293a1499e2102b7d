// The dataset the browser shows for one table: a TTable whose fields come from the catalog,
// and for each single-column foreign key a lookup field showing a readable column of the
// referenced table, which is opened beside it.
#pragma once

#include "data_source.h"
#include "db_table.h"

#include <string>
#include <vector>

// A foreign-key column and what its lookup shows.
struct TBrowseLookup {
    std::string Column;      // the foreign-key column of the table
    std::string LookupField; // the lookup field on it ("EmpNo: LastName")
    TTable* Table = nullptr; // the referenced table, open
    TDataSource* Source = nullptr;
    std::string KeyField;  // its referenced column
    std::string ListField; // its readable column
};

struct TBrowseTable {
    TTable* Table = nullptr; // open; owned by the owner given
    TDataSource* Source = nullptr;
    std::vector<TBrowseLookup> Lookups;
    // The lookup of a foreign-key column, or null.
    const TBrowseLookup* LookupOf(const std::string& Column) const;
};

// SQLite tables of this many rows and more are read a page at a time.
constexpr size_t SqliteWholeReadLimit = 2000000;

// Opens Table of Alias with its fields and lookups, everything owned by Owner. Raises
// EDatabaseError when the table cannot be read.
TBrowseTable OpenBrowseTable(TComponent* Owner, const std::string& Alias, const std::string& Table);
