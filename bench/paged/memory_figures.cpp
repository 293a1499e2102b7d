// Peak memory: opening, searching and scrolling the big table paged beside an empty table's,
// and reading it whole beside the store's own size.
#include "paged_bench.h"

#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>

namespace paged_bench {

// Resident set now and its peak since the last reset, from the kernel.
size_t StatusKb(const char* Key) {
    std::ifstream In("/proc/self/status");
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.rfind(Key, 0) == 0) {
            return size_t(std::strtoull(Line.c_str() + std::strlen(Key), nullptr, 10));
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak memory of opening, searching and scrolling the big table, against the same steps on an
// empty one; run first, before any other benchmark has grown the process.
void ReportMemory() {
    const std::string EmptyPath = DataDir() + "/orders_empty.sqlite";
    if (Engine.empty()) {
        std::filesystem::remove(EmptyPath);
        sqlite3* Db = nullptr;
        Check(sqlite3_open(EmptyPath.c_str(), &Db), Db, "empty");
        Check(sqlite3_exec(Db, SqliteOrdersTable, nullptr, nullptr, nullptr), Db, "empty");
        sqlite3_close(Db);
        DefineSQLiteAlias("PAGED_EMPTY", EmptyPath);
    }
    const std::string EmptyAlias = Engine.empty() ? "PAGED_EMPTY" : "PG_PAGED_EMPTY";
    if (!Engine.empty()) {
        PgExec(ServerUrl("postgres"), "DROP DATABASE IF EXISTS paged_empty");
        PgExec(ServerUrl("postgres"), "CREATE DATABASE paged_empty");
        PgExec(ServerUrl("paged_empty"), ServerOrdersTable);
        DefineAliasFromLocation(EmptyAlias, ServerUrl("paged_empty"));
    }
    auto Work = [](const std::string& Alias) {
        ResetPeak();
        TTable T;
        OpenOrders(T, Alias, rrPaged);
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        if (!T.IsEmpty()) {
            Scroll(T);
        }
        T.SetFiltered(false);
        if (!T.IsEmpty()) {
            Scroll(T);
            T.Last();
        }
        return StatusKb("VmHWM:");
    };
    const size_t Empty = Work(EmptyAlias);
    const size_t Full = Work(AliasOf(Big));
    std::printf("%smemory: peak %.1f MB opening, searching and scrolling %d rows paged, %.1f MB "
                "with an empty table: %.1f MB more (limit 100 MB)\n",
                Engine.c_str(), double(Full) / 1024, Big, double(Empty) / 1024,
                (double(Full) - double(Empty)) / 1024);
}

// Peak memory of reading the big table whole, over what the store itself takes, and the same
// for the client library's own whole read.
void ReportWholeMemory() {
    malloc_trim(0); // what earlier figures freed goes back, so that the start is what is held
    const size_t Before = StatusKb("VmRSS:");
    ResetPeak();
    size_t StoreBytes = 0;
    {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrWhole);
        StoreBytes = T.Store().MemoryBytes();
    }
    const size_t Peak = StatusKb("VmHWM:");
    std::printf("%sread whole, %d rows: peak %.1f MB over the start, the store %.1f MB: %.2f "
                "(limit 1.2)\n",
                Engine.c_str(), Big, double(Peak - Before) / 1024, double(StoreBytes) / 1048576,
                double(Peak - Before) * 1024 / double(StoreBytes));
}

} // namespace paged_bench
