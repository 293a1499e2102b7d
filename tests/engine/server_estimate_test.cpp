// A paged server table's estimate of its records: the planner's figure, asked without loading
// the server's JIT provider into the table's session (an EXPLAIN of a costly plan loads it,
// tens of milliseconds, though nothing is compiled), and without changing the session's JIT.
#include "database_aliases.h"
#include "db_table.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

// Whether the server process Pid has Library mapped; none when its map cannot be read.
std::optional<bool> Maps(long long Pid, const std::string& Library) {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/maps");
    if (!In) {
        return std::nullopt;
    }
    std::string Line;
    bool Readable = false;
    while (std::getline(In, Line)) {
        Readable = true;
        if (Line.find(Library) != std::string::npos) {
            return true;
        }
    }
    return Readable ? std::optional<bool>(false) : std::nullopt;
}

// One value of Sql on the table's own connection (the alias's, which it reads on).
std::string OnConnection(TTable&, const char* Sql) {
    QSqlQuery Q(AliasReadConnection("ESTIMATE"));
    EXPECT_TRUE(Q.exec(QString::fromUtf8(Sql)) && Q.next()) << Sql;
    return Q.value(0).toString().toStdString();
}

TEST(ServerEstimate, ThePlannersFigureWithoutLoadingJitIntoTheTablesSession) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "the server's planner and its JIT provider";
    }
    constexpr int Rows = 100000;
    TTestDatabase Db("ESTIMATE", TTestDatabase::tcEmpty);
    SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" integer PRIMARY KEY, \"Name\" text)");
    SqlExecAt(Db.Location(), "INSERT INTO \"big\" SELECT i, 'name ' || i FROM generate_series(1, " +
                                 std::to_string(Rows) + ") i");
    SqlExecAt(Db.Location(), "ANALYZE \"big\"");
    // A plan of the whole table is compiled in this database, a page's plan is not (nor the
    // catalog's): an EXPLAIN of the whole table would load the provider.
    SqlExecAt(Db.Location(), "CREATE FUNCTION whole_plan() RETURNS json LANGUAGE plpgsql AS $$ "
                             "DECLARE Plan json; BEGIN EXECUTE 'EXPLAIN (FORMAT JSON) SELECT 1 "
                             "FROM \"big\"' INTO Plan; RETURN Plan->0->'Plan'; END $$");
    SqlExecAt(Db.Location(),
              "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET jit_above_cost = %s', "
              "current_database(), (whole_plan()->>'Total Cost')::float / 2); END $$");
    const bool JitThere =
        SqlColumnAt(Db.Location(), "SELECT CASE WHEN pg_jit_available() THEN 'yes' END").at(0) ==
        "yes";

    TTable T;
    T.SetDatabaseName("ESTIMATE");
    T.SetTableName("big");
    T.SetRowReading(rrPaged);
    T.SetPageSize(50);
    T.Open();
    ASSERT_TRUE(T.Paging());
    const TCountEstimate Estimate = T.RecordCountEstimate();
    EXPECT_EQ(Estimate.Kind, TCountEstimate::ceAbout);
    // ANALYZE samples 30,000 rows; the planner scales them to the table's pages.
    EXPECT_NEAR(double(Estimate.Records), Rows, Rows * 0.02);
    EXPECT_EQ(Estimate.Records,
              std::stoul(SqlColumnAt(Db.Location(), "SELECT whole_plan()->>'Plan Rows'").at(0)));
    EXPECT_NE(OnConnection(T, "SHOW jit_above_cost"), "100000"); // the database's setting
    EXPECT_EQ(OnConnection(T, "SHOW jit"), "on"); // the estimate's own setting did not stay
    if (!JitThere) {
        GTEST_SKIP() << "the server has no JIT provider to load";
    }
    const long long Pid = std::stoll(OnConnection(T, "SELECT pg_backend_pid()"));
    const std::optional<bool> Loaded = Maps(Pid, "llvmjit");
    if (!Loaded) {
        GTEST_SKIP() << "the server's processes cannot be looked at from here";
    }
    EXPECT_FALSE(*Loaded) << "the table's session loaded the JIT provider";
    // The same session does load it for a plan it runs: what is looked for can be seen.
    OnConnection(T, "SELECT count(*) FROM \"big\"");
    EXPECT_EQ(Maps(Pid, "llvmjit"), std::optional<bool>(true));
    T.Close();
}

} // namespace
