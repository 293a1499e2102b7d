// Opening the browser's database through the engine's locations and aliases.
#include "browse_database.h"

#include "database_aliases.h"
#include "database_location.h"

#include <filesystem>

std::string BrowseAliasName(const std::string& Location) {
    return ShownLocation(AliasDefOfLocation(Location));
}

void DefineBrowseAlias(const std::string& Alias, const std::string& Location) {
    DefineAliasFromLocation(Alias, Location);
    AliasConnection(Alias); // raises now, naming the database, when it cannot be opened
}

std::string ShownBrowseLocation(const std::string& Alias) {
    return ShownLocation(AliasDefinition(Alias));
}

std::string BrowseSettingsKey(const std::string& Alias) {
    const TAliasDef Def = AliasDefinition(Alias);
    if (Def.Driver == "QSQLITE") {
        std::error_code Ec;
        const std::filesystem::path Canonical = std::filesystem::canonical(Def.DatabaseName, Ec);
        return Ec ? Def.DatabaseName : Canonical.string();
    }
    return ShownLocation(Def);
}
