// The catalog calls by alias: the alias's engine reads its own catalog on the alias's connection.
#include "catalog.h"

#include "database_aliases.h"
#include "engine.h"

std::vector<TCatalogObject> CatalogTables(const std::string& Alias) {
    QSqlDatabase Db = AliasConnection(Alias);
    return AliasEngine(Alias).Tables(Db);
}

TCatalogTable CatalogTable(const std::string& Alias, const std::string& Table) {
    QSqlDatabase Db = AliasConnection(Alias);
    return AliasEngine(Alias).Table(Db, Table);
}

std::vector<TCatalogForeignKey> CatalogForeignKeys(const std::string& Alias,
                                                   const std::string& Table) {
    QSqlDatabase Db = AliasConnection(Alias);
    return AliasEngine(Alias).ForeignKeys(Db, Table);
}
