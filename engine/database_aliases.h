// Database aliases: a name such as "DBDEMOS" that datasets use in DatabaseName, standing for a
// database (an SQLite file by default, or a PostgreSQL server) and one open Qt SQL connection.
#pragma once

#include "db_types.h"

#include <QSqlDatabase>

#include <string>

// Where an alias leads. Driver "QSQLITE": DatabaseName is the file's path. Driver "QPSQL":
// the server connection, as Qt SQL takes it.
struct TAliasDef {
    std::string Driver = "QSQLITE";
    std::string DatabaseName;
    std::string HostName;
    int Port = -1;
    // Several servers (HostName a comma-separated list): one port per host, comma-separated,
    // as libpq takes them; Port is then -1. Empty for one server.
    std::string PortList;
    std::string UserName;
    std::string Password;
    std::string ConnectOptions;
    // QSQLITE only: read tables and results through SQLite's own interface on the same
    // connection (declared column types, fast loading). False reads through Qt SQL alone, as
    // for any other driver, whose type guesses then decide the field types.
    bool DirectReads = true;
    // How long (ms) a write waits for another program's lock on the SQLite file, or for
    // another user's lock on the server's record, before it is refused; -1 leaves the engine's
    // default (a postgresql:// URL sets it by ?busy_timeout=ms).
    int BusyTimeout = -1;
    // QPSQL: datasets read on a second connection that prefers a standby (libpq's
    // target_session_attrs=prefer-standby) and write on the main one.
    bool ReadFromStandby = false;
};

// Defines or redefines an alias (names are case-insensitive); a connection already open for
// it is closed, so the next use opens the new database.
void DefineAlias(const std::string& Alias, const TAliasDef& Def);
// Shorthand for an SQLite file.
void DefineSQLiteAlias(const std::string& Alias, const std::string& FilePath);
// Drops an alias and its connection; a later use raises as for an unknown alias.
void RemoveAlias(const std::string& Alias);
// True when the alias is defined (DBDEMOS always is, unless removed).
bool AliasDefined(const std::string& Alias);
// The definition of an alias; raises EDatabaseError "Unknown database alias 'X'".
TAliasDef AliasDefinition(const std::string& Alias);

// The open connection of an alias, opened on first use and again when the engine reports the
// last one lost (a server that went away). Raises EDatabaseError naming the alias when it is
// unknown, when its SQLite file does not exist (no empty file is created) or when the engine
// refuses to open it.
QSqlDatabase AliasConnection(const std::string& Alias);

// The connection that datasets read through: AliasConnection's, unless the alias reads from a
// standby (ReadFromStandby): then a second connection, to a standby where one answers, which
// gives way to AliasConnection's while the standby has not yet replayed this program's last
// write (AliasWritten), after waiting for it once at most StandbyCatchUpMs.
QSqlDatabase AliasReadConnection(const std::string& Alias);
inline constexpr int StandbyCatchUpMs = 2000;
// Tells the alias that a write was committed on its connection, so that its reading sees it.
void AliasWritten(const std::string& Alias);

// The engine behind an alias (by its driver); raises as AliasDefinition does.
const class TEngine& AliasEngine(const std::string& Alias);

// The default place of DBDEMOS: dbdemos.sqlite in the running program's directory.
std::string DefaultDbDemosPath();
