// Where a database lies, as a user writes it: an SQLite file's path, or a PostgreSQL URL
// "postgresql://user@host:port/name". Turned into an alias definition.
#pragma once

#include "database_aliases.h"

#include <string>

// The definition for Location:
//   postgresql://[user[:password]@][host][:port]/name[?option=value&...]  (also postgres://)
//     host may be left out or given as ?host=/socket/dir for a Unix socket;
//     ?busy_timeout=ms is how long a write waits for another user's lock (the alias's
//     BusyTimeout); other options (sslmode, connect_timeout, ...) go to libpq as they are;
//     a password is better kept in ~/.pgpass or PGPASSFILE than in the URL;
//   file:/path/db.sqlite[?busy_timeout=ms], or any other text: the path of an SQLite file.
// Raises EDatabaseError for a URL without a database name or with a port that is no number.
TAliasDef AliasDefOfLocation(const std::string& Location);
// DefineAlias(Alias, AliasDefOfLocation(Location)).
void DefineAliasFromLocation(const std::string& Alias, const std::string& Location);
// The location as messages and windows may show it: the URL without its password, or the file.
std::string ShownLocation(const TAliasDef& Def);
// Location as typed with every password libpq would take removed: the password of a URL's
// user (user:password@, also in a URL that does not parse), password= and sslpassword= in its
// query or in key=value text. Everything that prints, titles or stores a location as the user
// wrote it goes through this.
std::string RedactedLocation(const std::string& Location);
