// The catalog of an SQLite database through its own tables and pragmas, read over the alias's
// Qt SQL connection with every name bound as a parameter.
#include "browse_catalog.h"

#include "database_aliases.h"
#include "db_types.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>

namespace {

// Answers what tables, columns and foreign keys an SQLite database has by querying its schema.
// DefineBrowseAlias checks the location and sets up the alias, and the readers then name that
// alias to Run, which binds at most one value and turns a failed query into EDatabaseError. The
// readers step through the returned query and convert its values with Text. BrowseForeignKeys also
// calls BrowseColumns, to fill in referenced columns that the schema leaves unnamed.
QSqlQuery Run(const std::string& Alias, const char* Sql, const std::string& Param = {}) {
    QSqlQuery Q(AliasConnection(Alias));
    Q.prepare(Sql);
    if (!Param.empty()) {
        Q.addBindValue(QString::fromStdString(Param));
    }
    if (!Q.exec()) {
        throw EDatabaseError("Cannot read the catalog of database '" + Alias +
                             "': " + Q.lastError().text().toStdString());
    }
    return Q;
}

std::string Text(const QSqlQuery& Q, int Column) {
    return Q.value(Column).toString().toStdString();
}

} // namespace

void DefineBrowseAlias(const std::string& Alias, const std::string& Location) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (Location.rfind("postgresql://", 0) == 0 || Location.rfind("postgres://", 0) == 0) {
        throw EDatabaseError("This build reads SQLite files only, not '" + Location + "'");
    }
    // SQLite normally creates a missing file when it opens one, so a mistyped path would otherwise
    // show up as an empty database.
    if (!std::filesystem::exists(Location)) {
        throw EDatabaseError("There is no database file '" + Location + "'");
    }
    DefineSQLiteAlias(Alias, Location);
    AliasConnection(Alias); // raises now, naming the file, when it cannot be opened
}

std::vector<TBrowseObject> BrowseObjects(const std::string& Alias) {
    // An underscore in LIKE matches any character, hence the escape: sqlite_sequence is hidden,
    // while a user's table named sqlitedata is listed.
    QSqlQuery Q = Run(Alias, "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    std::vector<TBrowseObject> R;
    while (Q.next()) {
        R.push_back({Text(Q, 0), Text(Q, 1) == "view"});
    }
    return R;
}

std::vector<TBrowseColumn> BrowseColumns(const std::string& Alias, const std::string& Table) {
    QSqlQuery Q = Run(Alias, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", Table);
    std::vector<TBrowseColumn> R;
    while (Q.next()) {
        TBrowseColumn C;
        C.Name = Text(Q, 0);
        C.Type = FieldTypeOfDeclared(Text(Q, 1));
        C.NotNull = Q.value(2).toInt() != 0;
        C.KeyPosition = Q.value(3).toInt();
        R.push_back(C);
    }
    return R;
}

std::vector<TBrowseForeignKey> BrowseForeignKeys(const std::string& Alias,
                                                 const std::string& Table) {
    // A key over several columns gives one row for each, under the same id. The order by id and
    // seq keeps them together and in key order, so a key on (a, b) becomes one entry with two
    // columns.
    QSqlQuery Q = Run(Alias,
                      "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) "
                      "ORDER BY id, seq",
                      Table);
    std::vector<TBrowseForeignKey> R;
    // SQLite numbers the keys from 0, so -1 makes the first row open an entry.
    int Id = -1;
    while (Q.next()) {
        if (Q.value(0).toInt() != Id) {
            Id = Q.value(0).toInt();
            R.push_back({});
            R.back().ReferencedTable = Text(Q, 1);
        }
        R.back().Columns.push_back(Text(Q, 2));
        R.back().ReferencedColumns.push_back(Text(Q, 3)); // "" names the primary key
    }
    for (TBrowseForeignKey& K : R) {
        // A reference without columns names the referenced table's primary key.
        std::vector<std::string> Key;
        for (const TBrowseColumn& C : BrowseColumns(Alias, K.ReferencedTable)) {
            if (C.KeyPosition > 0) {
                // Columns arrive in table order, not key order. For a table (a, b) with PRIMARY
                // KEY (b, a), a has position 2 and fills the second slot of a list grown to 2,
                // then b fills the first.
                Key.resize(std::max<size_t>(Key.size(), C.KeyPosition));
                Key[C.KeyPosition - 1] = C.Name;
            }
        }
        for (size_t I = 0; I < K.ReferencedColumns.size(); ++I) {
            // A column named in the schema is left alone, and one with no counterpart in the key
            // stays empty.
            if (K.ReferencedColumns[I].empty() && I < Key.size()) {
                K.ReferencedColumns[I] = Key[I];
            }
        }
    }
    return R;
}
