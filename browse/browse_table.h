// The dataset the browser shows for one table: a TTable whose fields come from the catalog,
// and for each single-column foreign key a lookup field showing a readable column of the
// referenced table, which is opened beside it.
#pragma once

#include "catalog_types.h"
#include "data_source.h"
#include "db_table.h"

#include <map>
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
    std::string ReferencedTable;
    std::vector<std::string> TextColumns; // the referenced table's columns a person can read
};

struct TBrowseTable {
    TTable* Table = nullptr; // open; owned by the owner given
    TDataSource* Source = nullptr;
    std::vector<TBrowseLookup> Lookups;
    // The table opens paged (its first rows shown at once); one of fewer records than this is
    // then read whole in the background (0: never), where counting while typing is instant.
    size_t WholeReadLimit = 0;
    // The lookup of a foreign-key column, or null.
    const TBrowseLookup* LookupOf(const std::string& Column) const;
};

// Tables of this many rows and more stay paged: SQLite files, and tables on a server.
constexpr size_t SqliteWholeReadLimit = 2000000;
constexpr size_t ServerWholeReadLimit = 100000;

// The column a lookup shows of the referenced table: the first text column with a name-like
// name ("name", "title", "label", ...), else the first text column that is not the key, else
// the first text column, else Key itself.
std::string ReadableColumn(const std::vector<TCatalogColumn>& Columns, const std::string& Key);

// Opens Table of Alias with its fields and lookups, everything owned by Owner; ChosenLists
// names the readable column the user chose for a foreign-key column (used when the referenced
// table still has it). Raises EDatabaseError when the table cannot be read.
TBrowseTable OpenBrowseTable(TComponent* Owner, const std::string& Alias, const std::string& Table,
                             const std::map<std::string, std::string>& ChosenLists = {});
