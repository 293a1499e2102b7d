// Alias table and the connections behind it; one uniquely named Qt SQL connection per alias.
#include "database_aliases.h"

#include "database_location.h"
#include "db_types.h"
#include "engine.h"
#include "postgres_replication.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

struct TAliasEntry {
    TAliasDef Def;
    QString ConnectionName;     // empty until first opened
    QString ReadConnectionName; // ReadFromStandby: the reading connection, once opened
    // ReadFromStandby: where the primary's log stood after this program's last write, until
    // the reading connection's server has replayed it; Waited once it was waited for.
    std::string WrittenTo;
    bool Waited = false;
};

std::string UpperName(const std::string& Name) {
    std::string R = Name;
    std::transform(R.begin(), R.end(), R.begin(), [](unsigned char C) { return std::toupper(C); });
    return R;
}

struct TAliasTable {
    std::map<std::string, TAliasEntry> Entries; // key: upper-case alias name
    int NextConnection = 0;
    TAliasTable() {
        TAliasDef Demos;
        Demos.DatabaseName = DefaultDbDemosPath();
        Entries["DBDEMOS"].Def = Demos;
    }
};

TAliasTable& Aliases() {
    static TAliasTable Table;
    return Table;
}

void CloseConnection(QString& Name) {
    if (Name.isEmpty()) {
        return;
    }
    {
        QSqlDatabase Db = QSqlDatabase::database(Name, false);
        if (Db.isOpen()) {
            // SQLite refuses to close a connection while statements kept prepared on it live.
            EngineOfDriver(Db.driverName().toStdString()).ConnectionClosing(Db);
            Db.close();
        }
    }
    QSqlDatabase::removeDatabase(Name);
    Name.clear();
}

void CloseConnection(TAliasEntry& Entry) {
    CloseConnection(Entry.ConnectionName);
    CloseConnection(Entry.ReadConnectionName);
    Entry.WrittenTo.clear();
}

TAliasEntry& EntryOf(const std::string& Alias) {
    auto& Entries = Aliases().Entries;
    auto It = Entries.find(UpperName(Alias));
    if (It == Entries.end()) {
        throw EDatabaseError("Unknown database alias '" + Alias + "'");
    }
    return It->second;
}

} // namespace

std::string DefaultDbDemosPath() {
    std::filesystem::path Dir;
    if (QCoreApplication::instance() != nullptr) {
        Dir = QCoreApplication::applicationDirPath().toStdString();
    } else {
        std::error_code Ec;
        std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
        Dir = Ec ? std::filesystem::current_path() : Exe.parent_path();
    }
    return (Dir / "dbdemos.sqlite").string();
}

void DefineAlias(const std::string& Alias, const TAliasDef& Def) {
    auto& Entries = Aliases().Entries;
    const std::string Key = UpperName(Alias);
    auto It = Entries.find(Key);
    if (It != Entries.end()) {
        CloseConnection(It->second);
        It->second.Def = Def;
    } else {
        Entries[Key].Def = Def;
    }
}

void DefineSQLiteAlias(const std::string& Alias, const std::string& FilePath) {
    TAliasDef Def;
    Def.DatabaseName = FilePath;
    DefineAlias(Alias, Def);
}

void RemoveAlias(const std::string& Alias) {
    auto& Entries = Aliases().Entries;
    auto It = Entries.find(UpperName(Alias));
    if (It != Entries.end()) {
        CloseConnection(It->second);
        Entries.erase(It);
    }
}

bool AliasDefined(const std::string& Alias) {
    return Aliases().Entries.count(UpperName(Alias)) != 0;
}

TAliasDef AliasDefinition(const std::string& Alias) {
    return EntryOf(Alias).Def;
}

const TEngine& AliasEngine(const std::string& Alias) {
    return EngineOfDriver(EntryOf(Alias).Def.Driver);
}

namespace {

// The connection called Name when it is open and not lost; else a new one for Def, named
// anew (Options: the connection options to use).
QSqlDatabase Reopened(const std::string& Alias, const TAliasDef& Def, QString Options,
                      QString& Name) {
    if (!Name.isEmpty()) {
        QSqlDatabase Db = QSqlDatabase::database(Name, false);
        if (Db.isOpen() && !EngineOfDriver(Def.Driver).ConnectionLost(Db)) {
            return Db;
        }
        Db = QSqlDatabase();
        CloseConnection(Name);
    }
    const bool Sqlite = Def.Driver == "QSQLITE";
    QString Target = QString::fromStdString(Def.DatabaseName);
    if (Sqlite) {
        // SQLite would create a missing file; a missing database is an error here instead.
        if (Def.DatabaseName.empty() || !QFileInfo(Target).isFile()) {
            throw EDatabaseError("Database file '" + ShownLocation(Def) + "' of alias '" + Alias +
                                 "' does not exist");
        }
        // Opened as a URI with mode=rw (or ro, when the alias asks for a read-only
        // connection), so that even a file removed in between is not created.
        QUrl Url = QUrl::fromLocalFile(QFileInfo(Target).absoluteFilePath());
        Url.setQuery(Options.contains(QLatin1String("QSQLITE_OPEN_READONLY")) ? "mode=ro"
                                                                              : "mode=rw");
        Target = Url.toString(QUrl::FullyEncoded);
        Options = Options.isEmpty() ? QStringLiteral("QSQLITE_OPEN_URI")
                                    : Options + QStringLiteral(";QSQLITE_OPEN_URI");
        if (Def.BusyTimeout >= 0) {
            Options += QStringLiteral(";QSQLITE_BUSY_TIMEOUT=%1").arg(Def.BusyTimeout);
        }
    } else if (!Def.PortList.empty()) {
        // Qt SQL takes one port; libpq reads the list from the options.
        Options += (Options.isEmpty() ? "" : ";") + QStringLiteral("port=") +
                   QString::fromStdString(Def.PortList);
    }
    const QString NewName = QStringLiteral("sievora_alias_%1_%2")
                                .arg(QString::fromStdString(UpperName(Alias)))
                                .arg(++Aliases().NextConnection);
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QString::fromStdString(Def.Driver), NewName);
        if (!Db.isValid()) {
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(NewName);
            throw EDatabaseError("Database driver '" + Def.Driver + "' of alias '" + Alias +
                                 "' is not available");
        }
        Db.setDatabaseName(Target);
        if (!Def.HostName.empty()) {
            Db.setHostName(QString::fromStdString(Def.HostName));
        }
        if (Def.Port >= 0) {
            Db.setPort(Def.Port);
        }
        if (!Def.UserName.empty()) {
            Db.setUserName(QString::fromStdString(Def.UserName));
        }
        if (!Def.Password.empty()) {
            Db.setPassword(QString::fromStdString(Def.Password));
        }
        Db.setConnectOptions(Options);
        if (!Db.open()) {
            const std::string Msg = Db.lastError().text().toStdString();
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(NewName);
            throw EDatabaseError("Cannot open database of alias '" + Alias + "' (" +
                                 ShownLocation(Def) + "): " + Msg);
        }
        EngineOfDriver(Def.Driver).ConnectionOpened(Db, Def);
    }
    Name = NewName;
    return QSqlDatabase::database(Name, false);
}

// The options of Def that send a connection to a standby where there is one.
QString StandbyOptions(const TAliasDef& Def) {
    QStringList Options;
    for (const QString& Option :
         QString::fromStdString(Def.ConnectOptions).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!Option.startsWith(QLatin1String("target_session_attrs="))) {
            Options << Option;
        }
    }
    Options << QStringLiteral("target_session_attrs=prefer-standby");
    return Options.join(QLatin1Char(';'));
}

} // namespace

QSqlDatabase AliasConnection(const std::string& Alias) {
    TAliasEntry& Entry = EntryOf(Alias);
    return Reopened(Alias, Entry.Def, QString::fromStdString(Entry.Def.ConnectOptions),
                    Entry.ConnectionName);
}

QSqlDatabase AliasReadConnection(const std::string& Alias) {
    TAliasEntry& Entry = EntryOf(Alias);
    if (!Entry.Def.ReadFromStandby) {
        return AliasConnection(Alias);
    }
    QSqlDatabase Reader =
        Reopened(Alias, Entry.Def, StandbyOptions(Entry.Def), Entry.ReadConnectionName);
    if (Entry.WrittenTo.empty()) {
        return Reader;
    }
    // Read-your-writes: the standby shows this program's last write once it has replayed
    // it; until then (waited for once, briefly) the primary serves the reading.
    if (PostgresReplayed(Reader, Entry.WrittenTo, Entry.Waited ? 0 : StandbyCatchUpMs)) {
        Entry.WrittenTo.clear();
        Entry.Waited = false;
        return Reader;
    }
    Entry.Waited = true;
    return AliasConnection(Alias);
}

void AliasWritten(const std::string& Alias) {
    TAliasEntry& Entry = EntryOf(Alias);
    if (!Entry.Def.ReadFromStandby || Entry.ConnectionName.isEmpty()) {
        return;
    }
    QSqlDatabase Writer = QSqlDatabase::database(Entry.ConnectionName, false);
    const std::string At = PostgresWrittenTo(Writer);
    if (!At.empty()) {
        Entry.WrittenTo = At;
        Entry.Waited = false;
    }
}
