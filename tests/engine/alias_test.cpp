// Database aliases: resolution, redefinition and the errors for an unknown alias or file.
#include "database_aliases.h"
#include "engine_test_db.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <filesystem>
#include <unistd.h>

TEST(DatabaseAliases, DbDemosDefaultsToTheFileBesideTheProgram) {
    char Buf[4096] = {};
    // readlink writes no terminating zero, so the buffer starts zeroed and its last byte is kept
    // out of the size passed.
    ASSERT_GT(readlink("/proc/self/exe", Buf, sizeof Buf - 1), 0);
    const auto Expected = std::filesystem::path(Buf).parent_path() / "dbdemos.sqlite";
    EXPECT_EQ(DefaultDbDemosPath(), Expected.string());
    ASSERT_TRUE(AliasDefined("DBDEMOS"));
    EXPECT_TRUE(AliasDefined("dbdemos")); // alias names ignore letter case
}

TEST(DatabaseAliases, UnknownAliasIsRefusedByName) {
    try {
        AliasConnection("NoSuchAlias");
        // Reached only if nothing was thrown. FAIL returns from the test, and an exception of
        // another type would pass the catch below and fail the test too.
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("'NoSuchAlias'"), std::string::npos) << E.what();
    }
    EXPECT_THROW(AliasDefinition("NoSuchAlias"), EDatabaseError);
}

TEST(DatabaseAliases, MissingFileIsAnErrorAndNoFileIsCreated) {
    TSampleFileCopy Copy;
    const std::string Missing = Copy.Dir() + "/absent.sqlite";
    // Defining the alias stands outside the try: a path with no file behind it must be accepted
    // here and refused only on connecting.
    DefineSQLiteAlias("GHOST", Missing);
    try {
        AliasConnection("GHOST");
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        const std::string Msg = E.what();
        EXPECT_NE(Msg.find("GHOST"), std::string::npos) << Msg;
        EXPECT_NE(Msg.find(Missing), std::string::npos) << Msg;
    }
    // SQLite by default creates a missing file when it opens one, which would turn a mistyped path
    // into an empty database.
    EXPECT_FALSE(std::filesystem::exists(Missing));
    RemoveAlias("GHOST");
    EXPECT_FALSE(AliasDefined("GHOST"));
    EXPECT_THROW(AliasConnection("GHOST"), EDatabaseError);
}

TEST(DatabaseAliases, OneConnectionPerAliasAndRedefinitionSwitchesFile) {
    TSampleFileCopy Copy;
    QSqlDatabase A = AliasConnection("DBDEMOS");
    QSqlDatabase B = AliasConnection("dbdemos");
    // QSqlDatabase objects are handles, so equal connection names mean both spellings of the alias
    // share one connection.
    EXPECT_EQ(A.connectionName(), B.connectionName());
    {
        QSqlQuery Q(A);
        ASSERT_TRUE(Q.exec("SELECT count(*) FROM \"orders.db\""));
        ASSERT_TRUE(Q.next());
        EXPECT_GT(Q.value(0).toInt(), 0);
    }

    // A second file with a marker table: the redefined alias must lead there.
    const std::string Other = Copy.Dir() + "/other.sqlite";
    std::filesystem::copy_file(Copy.Path(), Other);
    SqlExec(Other, "CREATE TABLE marker (x INTEGER)");
    // The query above ended with its block; dropping these two handles as well leaves this test
    // holding nothing of the old connection when the alias is redefined.
    A = QSqlDatabase();
    B = QSqlDatabase();
    DefineSQLiteAlias("DBDEMOS", Other);
    QSqlDatabase C = AliasConnection("DBDEMOS");
    EXPECT_TRUE(C.tables().contains("marker"));
    // The lambda defines the alias before connecting to it. SECOND leads to the first copy, which
    // never got the marker table, so finding marker there would mean the two aliases share a file.
    QSqlDatabase Second = [&] {
        DefineSQLiteAlias("SECOND", Copy.Path());
        return AliasConnection("SECOND");
    }();
    EXPECT_NE(Second.connectionName(), C.connectionName());
    EXPECT_FALSE(Second.tables().contains("marker"));
    C = QSqlDatabase();
    Second = QSqlDatabase();
    RemoveAlias("SECOND");
}

TEST(DatabaseAliases, UnavailableDriverIsReported) {
    TAliasDef Def;
    Def.Driver = std::string("QNOSUCHDRIVER");
    Def.DatabaseName = std::string("x");
    // An unknown driver is accepted in the definition; the error is expected from AliasConnection
    // and must name the driver.
    DefineAlias("ODD", Def);
    try {
        AliasConnection("ODD");
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("QNOSUCHDRIVER"), std::string::npos) << E.what();
    }
    RemoveAlias("ODD");
}

TEST(DatabaseAliases, FileNamesWithUnusualCharactersOpen) {
    // The file is opened as a URI, so blanks, '#', '?' and '%' must be encoded, not read as
    // parts of the URI.
    TSampleFileCopy Copy;
    // Read as a URI without encoding, this path would end at the '#', leaving only "/a dir " of
    // the directory name, and %20 would turn into a blank.
    const std::string Dir = Copy.Dir() + "/a dir #1?x=%20";
    std::filesystem::create_directories(Dir);
    const std::string Path = Dir + "/O'Brien's db.sqlite";
    std::filesystem::copy_file(Copy.Path(), Path);
    DefineSQLiteAlias("ODDPATH", Path);
    {
        QSqlDatabase Db = AliasConnection("ODDPATH");
        QSqlQuery Q(Db);
        ASSERT_TRUE(Q.exec("SELECT count(*) FROM \"employee.db\""));
        ASSERT_TRUE(Q.next());
        EXPECT_GT(Q.value(0).toInt(), 0);
        // Writes reach that very file.
        ASSERT_TRUE(Q.exec("CREATE TABLE marker (x INTEGER)"));
    }
    RemoveAlias("ODDPATH");
    // Looks in the file by its path, not through the alias: "1" shows that the table was created
    // there, while a write gone elsewhere would give "0".
    EXPECT_EQ(SqlValue(Path, "SELECT count(*) FROM sqlite_master WHERE name = 'marker'"), "1");
}
