// What the engines' catalogs say about tables, views, columns and foreign keys.
#pragma once

#include "field_type_map.h"

#include <string>
#include <vector>

enum TCatalogKind : uint8_t { ckTable, ckView };

struct TCatalogObject {
    std::string Name;
    TCatalogKind Kind = ckTable;
};

struct TCatalogColumn {
    std::string Name;
    std::string DeclaredType; // as the catalog spells it ("numeric(12,2)", "VARCHAR(15)")
    TColumnType Type;         // the field type and size it maps to
    bool NotNull = false;
    bool AutoValue = false; // filled by the engine (autoincrement, serial, identity)
    // The database gives the column a value when an insert leaves it out: a DEFAULT, or a
    // generated column. A generated one is never written at all.
    bool Defaulted = false;
    bool Generated = false;
    int KeyPosition = 0; // 1-based place in the primary key; 0 when not a key column
    // How filters and sorts name the column in SQL; empty: by its quoted name. A value of a
    // type the records hold as its text (a server's enum, uuid, json, array, inet...) is
    // compared by that text, as memory compares it.
    std::string ComparedSql;
    bool RowId = false; // SQLite's rowid under a name (an INTEGER PRIMARY KEY): never NULL
};

struct TCatalogTable {
    bool Exists = false;
    TCatalogKind Kind = ckTable;
    std::string SqlName; // the table as SQL names it, quoted
    std::vector<TCatalogColumn> Columns;
    // The primary key's columns in key order.
    std::vector<std::string> KeyColumns() const;
};

struct TCatalogForeignKey {
    std::string Name;                 // the constraint's name (may be empty)
    std::vector<std::string> Columns; // in this table, in key order
    std::string ReferencedTable;
    std::vector<std::string> ReferencedColumns; // in the referenced table, same order
};
