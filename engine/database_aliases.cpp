// Alias table and the connections behind it; one uniquely named Qt SQL connection per alias.
#include "database_aliases.h"

#include "database_location.h"
#include "db_types.h"
#include "engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace {

struct TAliasEntry {
    TAliasDef Def;
    QString ConnectionName; // empty until first opened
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
        Entries["DBDEMOS"] = {Demos, {}};
    }
};

TAliasTable& Aliases() {
    static TAliasTable Table;
    return Table;
}

void CloseConnection(TAliasEntry& Entry) {
    if (Entry.ConnectionName.isEmpty()) {
        return;
    }
    {
        QSqlDatabase Db = QSqlDatabase::database(Entry.ConnectionName, false);
        if (Db.isOpen()) {
            Db.close();
        }
    }
    QSqlDatabase::removeDatabase(Entry.ConnectionName);
    Entry.ConnectionName.clear();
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
        Entries[Key] = {Def, {}};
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

QSqlDatabase AliasConnection(const std::string& Alias) {
    TAliasEntry& Entry = EntryOf(Alias);
    if (!Entry.ConnectionName.isEmpty()) {
        QSqlDatabase Db = QSqlDatabase::database(Entry.ConnectionName, false);
        if (Db.isOpen() && !EngineOfDriver(Entry.Def.Driver).ConnectionLost(Db)) {
            return Db;
        }
        Db = QSqlDatabase();
        CloseConnection(Entry);
    }
    const TAliasDef& Def = Entry.Def;
    const bool Sqlite = Def.Driver == "QSQLITE";
    QString Target = QString::fromStdString(Def.DatabaseName);
    QString Options = QString::fromStdString(Def.ConnectOptions);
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
    }
    const QString Name = QStringLiteral("sievora_alias_%1_%2")
                             .arg(QString::fromStdString(UpperName(Alias)))
                             .arg(++Aliases().NextConnection);
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QString::fromStdString(Def.Driver), Name);
        if (!Db.isValid()) {
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(Name);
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
            QSqlDatabase::removeDatabase(Name);
            throw EDatabaseError("Cannot open database of alias '" + Alias + "' (" +
                                 ShownLocation(Def) + "): " + Msg);
        }
        EngineOfDriver(Def.Driver).ConnectionOpened(Db, Def);
    }
    Entry.ConnectionName = Name;
    return QSqlDatabase::database(Name, false);
}
