// What the browser sends to the database as it opens a table, on the engine under test: the
// first page of a table shown in its own order is read once, not read again when the window
// restores the table's remembered "no order".
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

class BrowserOpenReads : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("openreads");
        Db->Exec("BEGIN; CREATE TABLE crew (id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO crew SELECT 3 * i, 'member ' || i FROM " +
                 NumbersUpTo(1500) + "; COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        std::filesystem::remove_all(Db->Dir() + "/config/Sievora");
        // Set before the alias connects: a connection is traced from its opening.
        ObserveStatements([this](std::string_view Sql) {
            const std::lock_guard<std::mutex> Guard(FLock);
            if (FRecording && Sql.find("LIMIT") != std::string_view::npos &&
                Sql.find("ORDER BY") != std::string_view::npos &&
                Sql.find("crew") != std::string_view::npos) {
                FPageReads.emplace_back(Sql);
            }
        });
        DefineBrowseAlias("CREW", Db->Location());
    }
    void TearDown() override {
        ObserveStatements({});
        TBrowserWindowTest::TearDown();
        RemoveAlias("CREW");
    }
    // The statements sent by the window's opening of the table that read a page of it.
    std::vector<std::string> PageReadsOfOpening() {
        Form = new TBrowserForm(nullptr, "CREW");
        SetRecording(true);
        EXPECT_TRUE(Form->OpenTable("crew"));
        SetRecording(false);
        const std::lock_guard<std::mutex> Guard(FLock);
        return FPageReads;
    }

  private:
    void SetRecording(bool On) {
        const std::lock_guard<std::mutex> Guard(FLock);
        FRecording = On;
    }
    std::mutex FLock;
    bool FRecording = false;
    std::vector<std::string> FPageReads;
};

TEST_F(BrowserOpenReads, ATableInItsOwnOrderHasItsFirstPageReadOnce) {
    const std::vector<std::string> Reads = PageReadsOfOpening();
    EXPECT_EQ(Reads.size(), 1u) << "first: " << (Reads.empty() ? "" : Reads.front());
    TTable* T = Form->Current().Table;
    ASSERT_NE(T, nullptr);
    ASSERT_TRUE(T->Paging());
    EXPECT_EQ(T->FieldByName("id")->AsString(), "3");
    EXPECT_EQ(Form->Grid()->CellText(0, 1), "member 1");
}

} // namespace
