// Opening the browser's database through the engine's locations and aliases.
#include "browse_database.h"

#include "database_aliases.h"
#include "database_location.h"

void DefineBrowseAlias(const std::string& Alias, const std::string& Location) {
    DefineAliasFromLocation(Alias, Location);
    AliasConnection(Alias); // raises now, naming the database, when it cannot be opened
}

std::string ShownBrowseLocation(const std::string& Alias) {
    return ShownLocation(AliasDefinition(Alias));
}
