// Database locations as users write them: PostgreSQL URLs (host, port, socket folder, user,
// password, options, busy timeout) and SQLite files, the form shown back without the password,
// and the refusals of what does not parse, which never echo the text.
#include "database_location.h"
#include "engine_test_messages.h"

#include <gtest/gtest.h>

namespace {

struct TLocationCase {
    const char* Location;
    const char* Driver;
    const char* DatabaseName;
    const char* HostName;
    int Port;
    const char* UserName;
    const char* Password;
    const char* ConnectOptions;
    int BusyTimeout;
};

class LocationTest : public ::testing::TestWithParam<TLocationCase> {};

TEST_P(LocationTest, ReadsEveryPartAndShowsItBackWithoutThePassword) {
    const TLocationCase& C = GetParam();
    const TAliasDef Def = AliasDefOfLocation(C.Location);
    EXPECT_EQ(Def.Driver, C.Driver);
    EXPECT_EQ(Def.DatabaseName, C.DatabaseName);
    EXPECT_EQ(Def.HostName, C.HostName);
    EXPECT_EQ(Def.Port, C.Port);
    EXPECT_EQ(Def.UserName, C.UserName);
    EXPECT_EQ(Def.Password, C.Password);
    EXPECT_EQ(Def.ConnectOptions, C.ConnectOptions);
    EXPECT_EQ(Def.BusyTimeout, C.BusyTimeout);
    const std::string Shown = ShownLocation(Def);
    if (*C.Password) {
        EXPECT_FALSE(Contains(Shown, C.Password)) << Shown;
    }
    // What is shown reads back as the same place.
    const TAliasDef Again = AliasDefOfLocation(Shown);
    EXPECT_EQ(Again.Driver, Def.Driver);
    EXPECT_EQ(Again.DatabaseName, Def.DatabaseName);
    EXPECT_EQ(Again.HostName, Def.HostName);
    EXPECT_EQ(Again.Port, Def.Port);
    EXPECT_EQ(Again.UserName, Def.UserName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationTest,
    ::testing::Values(
        TLocationCase{"postgresql://ann@db.example:5433/sales", "QPSQL", "sales", "db.example",
                      5433, "ann", "", "", -1},
        TLocationCase{"postgres://ann:s%40cret@db.example/sales?sslmode=require&busy_timeout=250",
                      "QPSQL", "sales", "db.example", -1, "ann", "s@cret", "sslmode=require", 250},
        TLocationCase{"postgresql://ann@/sales?host=/run/postgresql&port=5444", "QPSQL", "sales",
                      "/run/postgresql", 5444, "ann", "", "", -1},
        TLocationCase{"postgresql://[::1]:5432/dbdemos", "QPSQL", "dbdemos", "::1", 5432, "", "",
                      "", -1},
        TLocationCase{"/srv/data/dbdemos.sqlite", "QSQLITE", "/srv/data/dbdemos.sqlite", "", -1, "",
                      "", "", -1},
        TLocationCase{"file:///srv/data/my%20db.sqlite?busy_timeout=100", "QSQLITE",
                      "/srv/data/my db.sqlite", "", -1, "", "", "", 100}));

TEST(LocationRefusalTest, SaysWhatIsWrongWithoutEchoingTheText) {
    const char* const Bad[] = {"postgresql://ann:hunter2@db.example/",
                               "postgresql://ann:hunter2@db.example:port/sales",
                               "postgresql://ann:hunter2@db.example/sales?busy_timeout=soon"};
    for (const char* Location : Bad) {
        const std::string Msg = MessageOf([&] { AliasDefOfLocation(Location); });
        EXPECT_TRUE(Contains(Msg, "database URL")) << Msg;
        EXPECT_FALSE(Contains(Msg, "hunter2")) << Msg;
    }
}

} // namespace
