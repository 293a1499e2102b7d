// A paged table's next pages run statements the engine keeps prepared; what another connection
// changes between two pages is read as it is then: a table replaced under its name, a column
// retyped or added, a table renamed away (refused in words) and back, statements let go on the
// server, a filter's values changed under the same statement text. A connection closed with
// statements kept lets its file go.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 60;

std::string FillSql(const std::string& Table, const std::string& Word) {
    return "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
           std::to_string(Rows) + ") INSERT INTO \"" + Table + "\" SELECT i, '" + Word +
           " ' || i FROM s";
}

class PagedKeptStatements : public ::testing::Test {
  protected:
    explicit PagedKeptStatements(TTestDatabase::TEngineChoice Engine = TTestDatabase::teUnderTest)
        : Db("KEPT", TTestDatabase::tcEmpty, Engine) {}

    void SetUp() override {
        SqlExecAt(Db.Location(),
                  "CREATE TABLE \"kept\" (\"N\" INTEGER PRIMARY KEY, \"Note\" VARCHAR(20))");
        SqlExecAt(Db.Location(), FillSql("kept", "old"));
    }

    std::unique_ptr<TTable> Open(const std::string& Filter = "") {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("KEPT");
        T->SetTableName("kept");
        T->SetRowReading(rrPaged);
        T->SetPageSize(5);
        T->SetCachedPages(3);
        if (!Filter.empty()) {
            T->SetFilter(Filter);
            T->SetFiltered(true);
        }
        T->Open();
        EXPECT_TRUE(T->Paging());
        return T;
    }

    // "N Note" of the current record and the Count - 1 after it, moving forwards.
    static std::vector<std::string> Walk(TTable& T, int Count) {
        std::vector<std::string> Seen;
        for (int I = 0; I < Count && !T.Eof(); ++I) {
            Seen.push_back(T.FieldByName("N")->AsString() + " " +
                           T.FieldByName("Note")->AsString());
            T.Next();
        }
        return Seen;
    }

    static std::vector<std::string> Expected(int From, int To, const std::string& Word) {
        std::vector<std::string> R;
        for (int N = From; N <= To; ++N) {
            R.push_back(std::to_string(N) + " " + Word + " " + std::to_string(N));
        }
        return R;
    }

    TTestDatabase Db;
};

struct TChangeCase {
    const char* Name;
    const char* OnSqlite; // statements another connection runs between two pages
    const char* OnServer;
    const char* Word; // the notes read afterwards
};

// Another connection changes the table between two pages read by keyset (the first three
// pages held, the walk at record 12): the pages read after it (from record 16 on) show the
// table as it is now, not as a statement prepared before the change would have read it.
TEST_F(PagedKeptStatements, PagesReadAfterAnotherConnectionChangedTheTableShowItAsItIsNow) {
    const TChangeCase Cases[] = {
        {"replaced under its name",
         "ALTER TABLE \"kept\" RENAME TO \"kept_old\"; CREATE TABLE \"kept\" (\"N\" INTEGER "
         "PRIMARY KEY, \"Note\" VARCHAR(20))",
         "ALTER TABLE \"kept\" RENAME TO \"kept_old\"; CREATE TABLE \"kept\" (\"N\" INTEGER "
         "PRIMARY KEY, \"Note\" VARCHAR(20))",
         "new"},
        // The server's rows then have another column type (a prepared statement's result may
        // not change type); SQLite has no such change, a column added changes its schema.
        {"column changed",
         "ALTER TABLE \"kept\" ADD COLUMN \"Extra\" INTEGER; UPDATE \"kept\" SET \"Note\" = "
         "'changed ' || \"N\"",
         "ALTER TABLE \"kept\" ALTER COLUMN \"Note\" TYPE VARCHAR(30); UPDATE \"kept\" SET "
         "\"Note\" = 'changed ' || \"N\"",
         "changed"},
    };
    for (const TChangeCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SqlExecAt(Db.Location(), "DROP TABLE IF EXISTS \"kept_old\"; DROP TABLE \"kept\"; CREATE "
                                 "TABLE \"kept\" (\"N\" INTEGER PRIMARY KEY, \"Note\" "
                                 "VARCHAR(20)); " +
                                     FillSql("kept", "old"));
        auto T = Open();
        ASSERT_EQ(Walk(*T, 12), Expected(1, 12, "old"));
        SqlExecAt(Db.Location(), PerEngine(C.OnSqlite, C.OnServer));
        if (std::string(C.Word) == "new") {
            SqlExecAt(Db.Location(), FillSql("kept", "new"));
        }
        // Records 13 to 15 are on the third page, held as it was read.
        std::vector<std::string> Want = Expected(13, 15, "old");
        for (const std::string& S : Expected(16, Rows, C.Word)) {
            Want.push_back(S);
        }
        EXPECT_EQ(Walk(*T, Rows), Want);
        EXPECT_TRUE(T->Eof());
    }
}

TEST_F(PagedKeptStatements, ATableRenamedAwayIsRefusedInWordsAndReadAgainOnceBack) {
    auto T = Open();
    ASSERT_EQ(Walk(*T, 12), Expected(1, 12, "old"));
    SqlExecAt(Db.Location(), "ALTER TABLE \"kept\" RENAME TO \"kept_away\"");
    try {
        Walk(*T, 10);
        ADD_FAILURE() << "a page of a table renamed away was read";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("Cannot read"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("kept"), std::string::npos) << E.what();
    }
    SqlExecAt(Db.Location(), "ALTER TABLE \"kept_away\" RENAME TO \"kept\"");
    T->First();
    EXPECT_EQ(Walk(*T, Rows), Expected(1, Rows, "old"));
}

// A filter's constants are bound values: a new filter of the same form runs the same statement
// text with other values, page after page.
TEST_F(PagedKeptStatements, AFilterOfTheSameFormWithOtherValuesReadsItsOwnRecords) {
    auto T = Open("[N] > 5 and [N] <> 30");
    std::vector<std::string> Want = Expected(6, 29, "old");
    for (const std::string& S : Expected(31, Rows, "old")) {
        Want.push_back(S);
    }
    EXPECT_EQ(Walk(*T, Rows), Want);
    T->SetFilter("[N] > 40 and [N] <> 47");
    T->First();
    Want = Expected(41, 46, "old");
    for (const std::string& S : Expected(48, Rows, "old")) {
        Want.push_back(S);
    }
    EXPECT_EQ(Walk(*T, Rows), Want);
    T->SetFiltered(false);
    T->First();
    EXPECT_EQ(Walk(*T, Rows), Expected(1, Rows, "old"));
}

// The server's statements prepared on a session may be let go by anything that runs on it
// (DEALLOCATE ALL, DISCARD ALL): the next page prepares its statement again.
TEST_F(PagedKeptStatements, StatementsLetGoOnTheServerSessionArePreparedAgain) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "SQLite keeps its statements in this program";
    }
    auto T = Open();
    ASSERT_EQ(Walk(*T, 12), Expected(1, 12, "old"));
    for (const char* Sql : {"DEALLOCATE ALL", "DISCARD ALL"}) {
        SCOPED_TRACE(Sql);
        QSqlQuery Q(AliasConnection("KEPT"));
        ASSERT_TRUE(Q.exec(Sql));
        const std::vector<std::string> Next = Walk(*T, 20);
        ASSERT_EQ(Next.size(), 20u);
        EXPECT_EQ(Next.front().substr(0, Next.front().find(' ')),
                  std::to_string(std::string(Sql) == "DEALLOCATE ALL" ? 13 : 33));
    }
    T->First();
    EXPECT_EQ(Walk(*T, Rows), Expected(1, Rows, "old"));
}

class PagedKeptStatementsOnFile : public PagedKeptStatements {
  protected:
    PagedKeptStatementsOnFile() : PagedKeptStatements(TTestDatabase::teSqliteFile) {}
};

// Open file descriptors of this process on Path.
int OpenedFiles(const std::string& Path) {
    int Count = 0;
    const std::filesystem::path Want = std::filesystem::canonical(Path);
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code Ec;
        const std::filesystem::path Target = std::filesystem::read_symlink(Entry.path(), Ec);
        Count += !Ec && Target == Want;
    }
    return Count;
}

// SQLite refuses to close a connection while any of its statements lives: the alias's
// connection, closed when the alias is defined again, lets its kept statements go first.
TEST_F(PagedKeptStatementsOnFile, AConnectionClosedWithStatementsKeptLetsItsFileGo) {
    CloseDirectConnection(Db.Location());
    {
        auto T = Open();
        ASSERT_EQ(Walk(*T, 30), Expected(1, 30, "old"));
        ASSERT_GT(OpenedFiles(Db.Location()), 0);
    }
    DefineSQLiteAlias("KEPT", Db.Location()); // closes the connection
    EXPECT_EQ(OpenedFiles(Db.Location()), 0);
    // Opened again, the alias reads as before.
    auto T = Open();
    EXPECT_EQ(Walk(*T, Rows), Expected(1, Rows, "old"));
}

} // namespace
