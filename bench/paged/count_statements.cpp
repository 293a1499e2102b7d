// The count statements of a browser-like run over the big table, as traced per connection.
#include "paged_bench.h"

#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"
#include "statement_trace.h"

#include <cstdio>
#include <mutex>

namespace paged_bench {

// The count statements one browser-like run sends over the big table: opened, its count asked
// by the grid, navigator and status line, a condition counted twice as typed, then made the
// filter, then the filter taken off: two states of the filter, two counts.
void ReportCountStatements() {
    const std::string Alias = Engine + "PAGED_COUNTS";
    if (Engine.empty()) {
        DefineSQLiteAlias(Alias, Table(Big, AliasOf(Big)));
    } else {
        DefineAliasFromLocation(Alias, ServerTableUrl(Big));
    }
    std::mutex Lock;
    size_t Counts = 0;
    ObserveStatements([&](std::string_view Sql) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Counts += Sql.find("count(*)") != std::string_view::npos;
    });
    size_t Sent = 0;
    {
        TTable T;
        OpenOrders(T, Alias, rrPaged);
        T.RecordCountEstimate();
        T.RecordCount();
        T.CountMatching("", {});
        T.CountMatching("[CustNo] = 1042", {});
        T.CountMatching("[CustNo] = 1042", {});
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        T.RecordCount();
        T.SetFiltered(false);
        T.RecordCount();
        Sent = T.CountStatements();
    }
    ObserveStatements({});
    RemoveAlias(Alias);
    std::printf("%scount statements of a browser-like run over %d rows: %zu sent (%zu counted "
                "by the table), for 2 states of table and filter\n",
                Engine.c_str(), Big, Counts, Sent);
}

} // namespace paged_bench
