// The server's refusals in plain words: what the user can do about a lost connection, a lock,
// a constraint or a read-only server, with the server's own text after it.
#include "postgres_engine.h"

#include "database_location.h"
#include "postgres_catalog_names.h"
#include "postgres_client.h"

std::string TPostgresEngine::QueryRefusal(const std::string& Query, const std::string& Code,
                                          const std::string& EngineText) const {
    // The read-only guard refused a write that the parser could not see (a function that
    // writes, a row lock).
    if (Code == "25006") {
        return ReadOnlyRefusal(Query,
                               "its SQL statement would change the database (" + EngineText + ")");
    }
    // An unknown table or column may be one made since the catalog's names were read.
    if (Code == "42P01" || Code == "42703") {
        ForgetCatalogNames();
    }
    return TEngine::QueryRefusal(Query, Code, EngineText);
}

std::string TPostgresEngine::Refusal(const std::string& EngineText, const std::string& Table,
                                     const std::string& Alias, const TAliasDef& Def,
                                     TStatementKind Kind) const {
    const std::string Server = ShownServers(Def);
    std::string Msg = (Table.empty() ? std::string() : "table '" + Table + "' of ") + "database '" +
                      Alias + "' (PostgreSQL server " + Server + ", database " + Def.DatabaseName +
                      ")";
    struct TCase {
        const char* Text;
        const char* What;
    };
    static const TCase Cases[] = {
        {"server closed the connection",
         "the connection to the server was lost; the next use connects again"},
        {"no connection to the server",
         "the connection to the server was lost; the next use connects again"},
        {"terminating connection", "the server ended the connection; the next use connects again"},
        {"could not receive data",
         "the connection to the server was lost; the next use connects again"},
        {"could not send data",
         "the connection to the server was lost; the next use connects again"},
        {"Connection refused", "the server does not answer"},
        {"read-only transaction", "the server allows no changes here"},
        {"permission denied", "the server refuses this user the change"},
        {"value too long", "a value is longer than its column allows"},
        {"canceling statement due to lock timeout", "another user holds a lock on the record"},
        {"deadlock detected", "another user holds a lock on the record"},
    };
    const char* What = ConstraintWords(EngineText, Kind);
    for (const TCase& C : Cases) {
        if (What == nullptr && EngineText.find(C.Text) != std::string::npos) {
            What = C.What;
        }
    }
    if (What != nullptr) {
        Msg += std::string(": ") + What;
    }
    return Msg + ": " + TrimmedMessage(EngineText);
}
