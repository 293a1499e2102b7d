// Where a database lies, as a user writes it: an SQLite file's path, or a PostgreSQL URL
// "postgresql://user@host:port/name". Turned into an alias definition.
#pragma once

#include "database_aliases.h"

#include <string>

// The definition for Location:
//   postgresql://[user[:password]@][host][:port]/name[?option=value&...]  (also postgres://)
//     host may be left out or given as ?host=/socket/dir for a Unix socket; several servers
//     are listed as host1:port1,host2:port2 (or ?host=/dir1,/dir2&port=p1,p2), tried in turn,
//     and ?target_session_attrs=read-write (libpq's) picks the primary among them;
//     ?read_from=standby sends the reading of datasets to a standby (prefer-standby) and
//     keeps their writing on the server that target_session_attrs chooses;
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
// The server(s) of a PostgreSQL definition for messages: "db.example:5433", "h1:5432,
// h2:5433" or "local socket /run/postgresql".
std::string ShownServers(const TAliasDef& Def);
