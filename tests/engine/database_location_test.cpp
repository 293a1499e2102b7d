// Database locations as users write them: PostgreSQL URLs (host, port, socket folder, user,
// password, options, busy timeout) and SQLite files, the form shown back without the password,
// the refusals of what does not parse, which never echo the text, and locations as typed shown
// with every password taken out.
#include "database_aliases.h"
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
    const char* PortList = "";
    bool ReadFromStandby = false;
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
    EXPECT_EQ(Def.PortList, C.PortList);
    EXPECT_EQ(Def.ReadFromStandby, C.ReadFromStandby);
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
    EXPECT_EQ(Again.PortList, Def.PortList);
    EXPECT_EQ(Again.ReadFromStandby, Def.ReadFromStandby);
    // Which of several servers to take is part of the place.
    const bool Chooses = Contains(Def.ConnectOptions, "target_session_attrs=read-write");
    EXPECT_EQ(Contains(Again.ConnectOptions, "target_session_attrs=read-write"), Chooses) << Shown;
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
        TLocationCase{"postgresql://ann:s%2Cx@h1.example:5432,h2.example:5433/sales"
                      "?target_session_attrs=read-write&connect_timeout=3",
                      "QPSQL", "sales", "h1.example,h2.example", -1, "ann", "s,x",
                      "target_session_attrs=read-write;connect_timeout=3", -1, "5432,5433"},
        TLocationCase{"postgresql://[::1]:5432,[fe80::2],db.example/dbdemos?read_from=standby",
                      "QPSQL", "dbdemos", "::1,fe80::2,db.example", -1, "", "", "", -1, "5432,,",
                      true},
        TLocationCase{"postgresql://h1,h2/dbdemos", "QPSQL", "dbdemos", "h1,h2", -1, "", "", "",
                      -1},
        TLocationCase{"postgresql://ann@/sales?host=/run/a,/run/b&port=5432,5433"
                      "&target_session_attrs=read-write",
                      "QPSQL", "sales", "/run/a,/run/b", -1, "ann", "",
                      "target_session_attrs=read-write", -1, "5432,5433"},
        TLocationCase{"/srv/data/dbdemos.sqlite", "QSQLITE", "/srv/data/dbdemos.sqlite", "", -1, "",
                      "", "", -1},
        TLocationCase{"file:///srv/data/my%20db.sqlite?busy_timeout=100", "QSQLITE",
                      "/srv/data/my db.sqlite", "", -1, "", "", "", 100}));

TEST(LocationRefusalTest, SaysWhatIsWrongWithoutEchoingTheText) {
    const char* const Bad[] = {"postgresql://ann:hunter2@db.example/",
                               "postgresql://ann:hunter2@db.example:port/sales",
                               "postgresql://ann:hunter2@db.example/sales?busy_timeout=soon",
                               "postgresql://ann:hunter2@h1:5432,h2:port/sales",
                               "postgresql://ann:hunter2@h1,,h2/sales",
                               "postgresql://ann:hunter2@h1,h2/sales?read_from=anywhere"};
    for (const char* Location : Bad) {
        const std::string Msg = MessageOf([&] { AliasDefOfLocation(Location); });
        EXPECT_TRUE(Contains(Msg, "database URL")) << Msg;
        EXPECT_FALSE(Contains(Msg, "hunter2")) << Msg;
    }
}

struct TRedactionCase {
    const char* Location;
    const char* Shown;
};

class RedactionTest : public ::testing::TestWithParam<TRedactionCase> {};

TEST_P(RedactionTest, ShowsTheLocationAsTypedWithoutAnyPassword) {
    const TRedactionCase& C = GetParam();
    const std::string Shown = RedactedLocation(C.Location);
    EXPECT_EQ(Shown, C.Shown);
    EXPECT_FALSE(Contains(Shown, "hun")) << Shown;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedactionTest,
    ::testing::Values(
        // The user's password, in URLs that parse and in ones that do not.
        TRedactionCase{"postgresql://ann:hunter2@db.example:5433/sales",
                       "postgresql://ann@db.example:5433/sales"},
        TRedactionCase{"postgres://ann:s%40hunter@db.example/sales",
                       "postgres://ann@db.example/sales"},
        TRedactionCase{"postgresql://:hunter2@db.example/sales", "postgresql://@db.example/sales"},
        TRedactionCase{"postgresql://ann:hunter2@db.example/sa@les",
                       "postgresql://ann@db.example/sa@les"},
        TRedactionCase{"postgresql://ann:hunter2@db.example:port/sales",
                       "postgresql://ann@db.example:port/sales"},
        TRedactionCase{"postgresql://ann:hun/ter?2#x@db.example/sales",
                       "postgresql://ann@db.example/sales"},
        TRedactionCase{"postgresql://ann:hun@ter@db.example/sales",
                       "postgresql://ann@db.example/sales"},
        // Passwords among the options, whatever their spelling; the other options stay.
        TRedactionCase{"postgresql://ann@/sales?host=/run/postgresql&password=hunter2&port=5444",
                       "postgresql://ann@/sales?host=/run/postgresql&port=5444"},
        TRedactionCase{"postgresql://db.example/sales?sslpassword=hunter2",
                       "postgresql://db.example/sales"},
        TRedactionCase{"postgresql://db.example/sales?PassWord=hunter2&application_name=x",
                       "postgresql://db.example/sales?application_name=x"},
        TRedactionCase{"postgresql://db.example/sales?pass%77ord=hunter2",
                       "postgresql://db.example/sales"},
        TRedactionCase{"postgresql://ann:hunter2@db.example/sales?password=hunter3&sslmode=require",
                       "postgresql://ann@db.example/sales?sslmode=require"},
        // libpq's key=value form.
        TRedactionCase{"host=db.example password=hunter2 dbname=sales",
                       "host=db.example dbname=sales"},
        TRedactionCase{"password = 'hun ter\\'2' host=db.example", "host=db.example"},
        // Nothing to take out.
        TRedactionCase{"postgresql://ann@db.example/sales", "postgresql://ann@db.example/sales"},
        TRedactionCase{"/srv/data/dbdemos.sqlite", "/srv/data/dbdemos.sqlite"},
        TRedactionCase{"file:///srv/data/my%20db.sqlite?busy_timeout=100",
                       "file:///srv/data/my%20db.sqlite?busy_timeout=100"}));

TEST(LocationRefusalTest, AMissingFileIsNamedWithoutAPasswordItsNameHolds) {
    DefineAliasFromLocation("REDACTED", "host=db.example password=hunter2 dbname=sales");
    const std::string Msg = MessageOf([] { AliasConnection("REDACTED"); });
    RemoveAlias("REDACTED");
    EXPECT_TRUE(Contains(Msg, "host=db.example dbname=sales")) << Msg;
    EXPECT_FALSE(Contains(Msg, "hunter2")) << Msg;
}

} // namespace
