// Two users of one database, each through a connection of their own (the aliases DBDEMOS and
// OTHER), on the engine under test: a post over a record that the other changed since it was
// read is refused and keeps what was typed, a change of other columns merges, a deleted record
// is reported.
#include "database_location.h"
#include "db_table.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

// Plays out conflicts between Mine and Theirs, two tables open on the same orders in one database
// copy. A test picks an order number with OrderWhere, puts the cursors on their records with
// Locate, lets Theirs post or delete first, then posts or deletes through Mine, whose reading is
// by then out of date. Stored checks the outcome through a third table opened afresh, so the
// answer does not come from rows either user has already loaded.
class TwoUsersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DefineAliasFromLocation("OTHER", Db.Path());
        for (auto [T, Alias] : {std::pair{&Mine, "DBDEMOS"}, std::pair{&Theirs, "OTHER"}}) {
            T->SetDatabaseName(Alias);
            T->SetTableName("orders.db");
            T->Open();
        }
    }
    void TearDown() override {
        Mine.Close();
        Theirs.Close();
        RemoveAlias("OTHER");
    }
    // Leaves the cursor on the match. FAIL ends this function alone, so after a miss the caller
    // carries on with the cursor at the end of the table.
    static void Locate(TTable& T, const std::string& OrderNo) {
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName("OrderNo")->AsString() == OrderNo) {
                return;
            }
        }
        FAIL() << "no order " << OrderNo;
    }
    // Order OrderNo's Column as the database holds it now, in the field's form.
    std::string Stored(const std::string& OrderNo, const std::string& Column) {
        TTable Fresh;
        Fresh.SetDatabaseName("OTHER");
        Fresh.SetTableName("orders.db");
        Fresh.Open();
        Locate(Fresh, OrderNo);
        return Fresh.FieldByName(Column)->AsString();
    }
    std::string OrderWhere(const std::string& Condition) {
        // min picks one order however many match, and the cast leaves no decimal part in the text,
        // which Locate compares with the field's text character by character.
        return SqlValue(Db.Path(),
                        "SELECT CAST(min(OrderNo) AS INTEGER) FROM \"orders.db\" WHERE " +
                            Condition);
    }

    // Declared before the tables, so it is destroyed after them.
    TSampleDbCopy Db;
    TTable Mine;
    TTable Theirs;
};

// TheirValue and MyValue must differ from each other and from the stored value, or there is no
// conflict to refuse.
struct TStaleCase {
    const char* Column;
    const char* Where; // which order: one where neither value is there yet
    const char* TheirValue;
    const char* MyValue;
};

class StalePostTest : public TwoUsersTest, public ::testing::WithParamInterface<TStaleCase> {};

TEST_P(StalePostTest, IsRefusedNamingTheTableAndKeepsWhatWasTyped) {
    const TStaleCase& C = GetParam();
    const std::string Order = OrderWhere(C.Where);
    Locate(Mine, Order);
    Locate(Theirs, Order);
    Theirs.Edit();
    Theirs.FieldByName(C.Column)->SetAsString(C.TheirValue);
    Theirs.Post();

    // Edit on the outdated record goes through; the conflict comes to light at Post.
    Mine.Edit();
    Mine.FieldByName(C.Column)->SetAsString(C.MyValue);
    const std::string Msg = MessageOf([&] { Mine.Post(); });
    EXPECT_TRUE(Contains(Msg, "The record was changed by another user")) << Msg;
    EXPECT_TRUE(Contains(Msg, "table 'orders.db' of database 'DBDEMOS'")) << Msg;
    EXPECT_EQ(Mine.State(), dsEdit);
    EXPECT_EQ(Mine.FieldByName(C.Column)->AsString(), C.MyValue);
    EXPECT_EQ(Stored(Order, C.Column), C.TheirValue);

    // Cancel and Refresh show the other user's value; an edit of that one goes through.
    Mine.Cancel();
    Mine.Refresh();
    // Searching again keeps the test independent of where Refresh leaves the cursor.
    Locate(Mine, Order);
    EXPECT_EQ(Mine.FieldByName(C.Column)->AsString(), C.TheirValue);
    Mine.Edit();
    Mine.FieldByName(C.Column)->SetAsString(C.MyValue);
    Mine.Post();
    EXPECT_EQ(Stored(Order, C.Column), C.MyValue);
}

// Values are written as AsString gives them back, since the test compares text. SQL's <> and NOT
// IN are not true for NULL, so the PaymentMethod order already has a method, which the other
// user's empty text then blanks.
INSTANTIATE_TEST_SUITE_P(
    Columns, StalePostTest,
    ::testing::Values(TStaleCase{"Terms", "Terms NOT IN ('FOB', 'COD')", "FOB", "COD"},
                      TStaleCase{"PO", "PO IS NULL", "PO-THEIRS", "PO-MINE"},
                      TStaleCase{"ShipDate", "ShipDate IS NOT NULL", "2024-02-03 10:00:00",
                                 "2024-02-04"},
                      TStaleCase{"ItemsTotal", "ItemsTotal > 0", "12.5", "99.25"},
                      TStaleCase{"PaymentMethod", "PaymentMethod <> 'Visa'", "", "Visa"}),
    [](const auto& Info) { return std::string(Info.param.Column); });

// Mine still holds the old PaymentMethod when it posts Terms; a post that wrote back the whole
// record would undo "Cash".
TEST_F(TwoUsersTest, ChangesOfOtherColumnsMerge) {
    const std::string Order = OrderWhere("PO IS NOT NULL");
    Locate(Mine, Order);
    Locate(Theirs, Order);
    Theirs.Edit();
    Theirs.FieldByName("PaymentMethod")->SetAsString("Cash");
    Theirs.Post();
    Mine.Edit();
    Mine.FieldByName("Terms")->SetAsString("Prepay");
    Mine.Post();
    EXPECT_EQ(Stored(Order, "PaymentMethod"), "Cash");
    EXPECT_EQ(Stored(Order, "Terms"), "Prepay");
}

TEST_F(TwoUsersTest, ARecordTheOtherDeletedIsReportedOnPostAndDelete) {
    const std::string First = OrderWhere("OrderNo > 1100");
    // The next order number after First, so the post and the delete below each meet a deleted
    // record of their own.
    const std::string Second = OrderWhere("OrderNo > " + First);
    for (const std::string& Order : {First, Second}) {
        Locate(Theirs, Order);
        Theirs.Delete();
    }
    // Mine was opened before the deletions and has not been refreshed, so it still lists both
    // orders.
    Locate(Mine, First);
    Mine.Edit();
    Mine.FieldByName("Terms")->SetAsString("COD");
    const std::string Msg = MessageOf([&] { Mine.Post(); });
    EXPECT_TRUE(Contains(Msg, "another user deleted it")) << Msg;
    EXPECT_TRUE(Contains(Msg, "orders.db")) << Msg;
    EXPECT_EQ(Mine.State(), dsEdit);
    // Ends the refused edit before Locate moves the cursor to another record.
    Mine.Cancel();
    Locate(Mine, Second);
    const std::string Msg2 = MessageOf([&] { Mine.Delete(); });
    EXPECT_TRUE(Contains(Msg2, "another user deleted it")) << Msg2;
    EXPECT_EQ(Mine.FieldByName("OrderNo")->AsString(), Second);
}

} // namespace
