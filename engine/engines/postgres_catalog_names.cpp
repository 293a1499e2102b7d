// Per-connection cache of the catalog's names. A connection is known by its Qt SQL name, its
// libpq handle and its server process, so a connection opened again reads the names afresh;
// a generation count drops every cached set at once when the schema may have changed.
#include "postgres_catalog_names.h"

#include "catalog_query.h"

#include <libpq-fe.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

struct TCached {
    pg_conn* Conn = nullptr;
    int ServerProcess = 0;
    unsigned Generation = 0;
    std::shared_ptr<const TFoldedNames> Names;
};

std::mutex CacheLock;
std::map<std::string, TCached> Cache; // by Qt SQL connection name
std::atomic<unsigned> Generation{1};

std::shared_ptr<const TFoldedNames> ReadCatalogNames(QSqlDatabase& Db) {
    std::map<std::string, std::set<std::string>> Spellings;
    for (const auto& Row : CatalogRows(
             Db,
             "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') "
             "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
             "UNION SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace "
             "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0 "
             "AND NOT a.attisdropped AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
             "UNION SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%'",
             {})) {
        const std::string Name = Row[0].toString().toStdString();
        Spellings[FoldName(Name)].insert(Name);
    }
    auto Names = std::make_shared<TFoldedNames>();
    for (const auto& [Folded, Set] : Spellings) {
        if (Set.size() == 1) {
            Names->emplace(Folded, *Set.begin());
        }
    }
    return Names;
}

} // namespace

std::shared_ptr<const TFoldedNames> CatalogNamesOf(QSqlDatabase& Db, pg_conn* Conn) {
    const std::string Key = Db.connectionName().toStdString();
    const int Process = Conn != nullptr ? PQbackendPID(Conn) : 0;
    const unsigned Now = Generation.load();
    {
        const std::lock_guard<std::mutex> Hold(CacheLock);
        const auto It = Cache.find(Key);
        if (It != Cache.end() && It->second.Conn == Conn && It->second.ServerProcess == Process &&
            It->second.Generation == Now) {
            return It->second.Names;
        }
    }
    // Read outside the lock: the connection is this thread's, the cache is everyone's.
    std::shared_ptr<const TFoldedNames> Names = ReadCatalogNames(Db);
    const std::lock_guard<std::mutex> Hold(CacheLock);
    Cache[Key] = {Conn, Process, Now, Names};
    return Names;
}

void ForgetCatalogNames() {
    ++Generation;
}
