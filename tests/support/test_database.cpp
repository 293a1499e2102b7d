// Test databases: SQLite files in temporary folders, or databases on the test server made from
// the sample data's template (CREATE DATABASE ... TEMPLATE, a file copy on the server).
#include "test_database.h"

#include "cluster_control.h"

#include "database_aliases.h"
#include "database_location.h"
#include "engine.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

// Gives each test a database and direct SQL access to it. The choice of engine hangs on one
// environment variable: when it names a server, TTestDatabase creates a database there through a
// short-lived libpq connection, otherwise it puts an SQLite file in its temporary folder. Either
// way the result is a location string, and the direct SQL functions take that string rather than
// the object. They tell server from file by its prefix. Direct connections that go through an
// alias are shared per location, and the destructor closes them before it removes the database.
const char* ServerUrl() {
    const char* Url = std::getenv("SIEVORA_TEST_SERVER");
    // An empty variable counts as unset, so the tests then run on SQLite.
    return Url && *Url ? Url : nullptr;
}

// Runs one statement on the server's maintenance database.
void ServerExec(const std::string& Sql) {
    PGconn* C = PQconnectdb(ServerUrl());
    if (PQstatus(C) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        const std::string Msg = PQerrorMessage(C);
        PQfinish(C);
        throw std::runtime_error("cannot reach the test server: " + Msg);
    }
    PGresult* R = PQexec(C, Sql.c_str());
    // Only a statement that returns no rows passes; a SELECT would end as PGRES_TUPLES_OK and
    // throw here.
    const bool Ok = PQresultStatus(R) == PGRES_COMMAND_OK;
    const std::string Msg = PQerrorMessage(C);
    PQclear(R);
    PQfinish(C);
    if (!Ok) {
        throw std::runtime_error(Msg + " in " + Sql);
    }
}

// The URL of another database on the test server.
std::string ServerDatabaseUrl(const std::string& Name) {
    // Host, port and login stay those of the test server; only the database name is exchanged.
    TAliasDef Def = AliasDefOfLocation(ServerUrl());
    Def.DatabaseName = Name;
    return ShownLocation(Def);
}

// One alias per location for the direct connections: a connection apart from the datasets'.
std::string DirectAlias(const std::string& Location) {
    static std::map<std::string, std::string> Aliases;
    auto It = Aliases.find(Location);
    // CloseDirectConnection removes the alias but leaves its entry in the map, so a found entry
    // counts only while its alias is still defined. Otherwise the location gets a new alias, which
    // replaces the old entry.
    if (It == Aliases.end() || !AliasDefined(It->second)) {
        const std::string Alias = "TEST_DIRECT_" + std::to_string(Aliases.size() + 1);
        DefineAliasFromLocation(Alias, Location);
        It = Aliases.insert_or_assign(Location, Alias).first;
    }
    return It->second;
}

bool IsServerLocation(const std::string& Location) {
    return Location.rfind("postgresql://", 0) == 0;
}

// An SQLite handle for the length of one call, closed on every way out, exceptions included.
// Opening without SQLITE_OPEN_CREATE makes a missing file an error instead of a new empty
// database.
struct TDirectFile {
    sqlite3* Db = nullptr;
    explicit TDirectFile(const std::string& Path) {
        if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite hands out a handle even when opening fails. The destructor does not run for a
            // constructor that throws, so the handle is closed here, after its message is copied.
            std::string Msg = sqlite3_errmsg(Db);
            sqlite3_close(Db);
            throw std::runtime_error("cannot open " + Path + ": " + Msg);
        }
    }
    ~TDirectFile() { sqlite3_close(Db); }
};

// The direct connection's PGconn with Sql as the engine would run it.
PGconn* ServerConnection(const std::string& Location, const std::string& Sql, std::string& Text) {
    const std::string Alias = DirectAlias(Location);
    QSqlDatabase Db = AliasConnection(Alias);
    Text = AliasEngine(Alias).QueryText(Db, Sql);
    // Qt's handle is a QVariant holding the PGconn pointer, hence the extra dereference. Qt still
    // owns the connection: callers clear their results but must not call PQfinish on it.
    return *static_cast<PGconn* const*>(Db.driver()->handle().constData());
}

} // namespace

bool TestsOnServer() {
    return ServerUrl() != nullptr;
}

const char* TestEngineName() {
    return TestsOnServer() ? "PostgreSQL" : "SQLite";
}

TTestDatabase::TTestDatabase(const std::string& Alias, TContent Content, TEngineChoice Engine)
    : FAlias(Alias) {
    std::string Templ = (std::filesystem::temp_directory_path() / "sievora_db_XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own buffer.
    if (mkdtemp(Templ.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    FDir = Templ;
    try {
        Create(Content, Engine);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder is removed here. The
        // error_code form keeps a failed removal from replacing the exception being rethrown.
        std::error_code Ec;
        std::filesystem::remove_all(FDir, Ec);
        throw;
    }
}

void TTestDatabase::Create(TContent Content, TEngineChoice Engine) {
    if (TestsOnServer() && Engine == teUnderTest) {
        static std::atomic<int> Counter{0};
        // The process id keeps test programs running side by side apart, the counter the databases
        // within one program: process 4120 makes test_4120_1, then test_4120_2.
        FServerName = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter);
        const char* Template = std::getenv("SIEVORA_TEST_TEMPLATE");
        ServerExec("CREATE DATABASE \"" + FServerName + "\"" +
                   (Content == tcSampleData && Template
                        ? " TEMPLATE \"" + std::string(Template) + "\""
                        : std::string()));
        FLocation = ServerDatabaseUrl(FServerName);
        if (TestsOnCluster()) {
            // libpq tries the next server of a list only when one does not answer, not when it
            // lacks the database: every standby must have replayed its creation.
            WaitForStandbys("SELECT count(*) FROM pg_database WHERE datname = '" + FServerName +
                            "'");
        }
    } else {
        FLocation = FDir + "/dbdemos.sqlite";
        if (Content == tcSampleData) {
            std::filesystem::copy_file(SIEVORA_SAMPLE_DB, FLocation);
        } else {
            std::ofstream Create(FLocation); // an empty file, which SQLite opens as a database
        }
    }
    // The alias comes last, once the database it points at exists.
    if (!FAlias.empty()) {
        DefineAliasFromLocation(FAlias, FLocation);
    }
}

TTestDatabase::~TTestDatabase() {
    // DBDEMOS is never left undefined: it goes back to the program's own file, while other aliases
    // vanish.
    if (FAlias == "DBDEMOS") {
        DefineSQLiteAlias("DBDEMOS", DefaultDbDemosPath());
    } else if (!FAlias.empty()) {
        RemoveAlias(FAlias);
    }
    CloseDirectConnection(FLocation);
    try {
        if (!FServerName.empty()) {
            // FORCE ends sessions still connected to the database, which would otherwise make the
            // server refuse the drop.
            ServerExec("DROP DATABASE IF EXISTS \"" + FServerName + "\" WITH (FORCE)");
        }
    } catch (...) {
    }
    std::error_code Ec;
    std::filesystem::remove_all(FDir, Ec);
}

void CloseDirectConnection(const std::string& Location) {
    // DirectAlias defines an alias if there is none, so a location that was never read directly
    // can be closed too.
    RemoveAlias(DirectAlias(Location));
}

std::vector<std::vector<std::string>> SqlRowsAt(const std::string& Location,
                                                const std::string& Sql) {
    std::vector<std::vector<std::string>> Rows;
    if (IsServerLocation(Location)) {
        std::string Text;
        PGconn* C = ServerConnection(Location, Sql, Text);
        PGresult* R = PQexec(C, Text.c_str());
        if (PQresultStatus(R) != PGRES_TUPLES_OK) {
            const std::string Msg = PQerrorMessage(C);
            PQclear(R);
            throw std::runtime_error(Msg + " in " + Text);
        }
        for (int Row = 0; Row < PQntuples(R); ++Row) {
            std::vector<std::string> Values;
            for (int Col = 0; Col < PQnfields(R); ++Col) {
                // A null and the text "NULL" look the same in the result.
                Values.push_back(PQgetisnull(R, Row, Col) ? "NULL" : PQgetvalue(R, Row, Col));
            }
            Rows.push_back(std::move(Values));
        }
        PQclear(R);
        return Rows;
    }
    // A file is opened anew for each call, so the read sees what other connections have committed
    // and holds no lock afterwards.
    TDirectFile D(Location);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(D.Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(D.Db)) + " in " + Sql);
    }
    while (sqlite3_step(S) == SQLITE_ROW) {
        std::vector<std::string> Row;
        for (int I = 0; I < sqlite3_column_count(S); ++I) {
            const unsigned char* T = sqlite3_column_text(S, I);
            // SQLite's pointer is good only until the next step, so the text is copied into the
            // row at once.
            Row.push_back(T ? reinterpret_cast<const char*>(T) : "NULL");
        }
        Rows.push_back(std::move(Row));
    }
    sqlite3_finalize(S);
    return Rows;
}

std::vector<std::string> SqlColumnAt(const std::string& Location, const std::string& Sql) {
    const std::string Alias = DirectAlias(Location);
    QSqlDatabase Db = AliasConnection(Alias);
    QSqlQuery Q(Db);
    // Both engines go through Qt here, unlike in SqlRowsAt, and a null comes back as an empty
    // string.
    if (!Q.exec(QString::fromStdString(AliasEngine(Alias).QueryText(Db, Sql)))) {
        throw std::runtime_error(Q.lastError().text().toStdString() + " in: " + Sql);
    }
    std::vector<std::string> Values;
    while (Q.next()) {
        Values.push_back(Q.value(0).toString().toStdString());
    }
    return Values;
}

void SqlExecAt(const std::string& Location, const std::string& Sql) {
    if (IsServerLocation(Location)) {
        std::string Text;
        PGconn* C = ServerConnection(Location, Sql, Text);
        // PQexec runs several statements as one transaction unless the text has its own BEGIN or
        // COMMIT, so an error undoes the earlier ones. sqlite3_exec below also stops at the first
        // error, but keeps what was already committed.
        PGresult* R = PQexec(C, Text.c_str());
        const ExecStatusType S = PQresultStatus(R);
        PQclear(R);
        if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK) {
            throw std::runtime_error(std::string(PQerrorMessage(C)) + " in " + Text);
        }
        return;
    }
    TDirectFile D(Location);
    char* Err = nullptr;
    if (sqlite3_exec(D.Db, Sql.c_str(), nullptr, nullptr, &Err) != SQLITE_OK) {
        std::string Msg = Err ? Err : "error";
        sqlite3_free(Err);
        throw std::runtime_error(Msg + " in " + Sql);
    }
}
