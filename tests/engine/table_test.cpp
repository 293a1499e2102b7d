// TTable over a copy of the sample database: opening, default and persistent fields, and the
// write-back of posts and deletes, each checked against the file as SQLite itself reads it.
#include "db_table.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// gtest builds a new fixture object for each test, so a test starts from its own Db and can change
// rows without disturbing the others. Tables are opened by the alias DBDEMOS while the checks read
// Db.Path(); the comparisons mean something just because both lead to the same database.
class EngineTableTest : public ::testing::Test {
  protected:
    // As a fixture member this outlives the TTable objects, which are locals of the test bodies
    // and are destroyed first.
    TSampleDbCopy Db;

    // The names go in before Open because an open table refuses SetTableName. Whatever else must
    // be in place beforehand, such as persistent fields or SetReadOnly, has to be done before
    // calling this helper.
    void Open(TTable& T, const std::string& Table) {
        T.SetDatabaseName("DBDEMOS");
        T.SetTableName(Table);
        T.Open();
    }
    // Moves to the record whose field Name shows Text; fails the test when none does.
    void Locate(TTable& T, const std::string& Name, const std::string& Text) {
        // A linear scan from the first record that leaves the cursor on the first match. It
        // compares displayed text, so the float key 1010 is looked up as "1010".
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(Name)->AsString() == Text) {
                return;
            }
        }
        // FAIL() returns from Locate alone, not from the calling test, which then runs on with the
        // cursor at the end. Later failures in the same test may merely follow from this one.
        FAIL() << "no record with " << Name << " = " << Text;
    }
};

// Builds a persistent field of a class fixed at compile time. It has to run before the table is
// opened, since Open binds the fields it finds attached. The returned pointer is for further
// setup, and nothing here deletes the field.
template <class TFieldClass>
TField* AddField(TTable& T, const std::string& Name, uint16_t Size = 0) {
    auto* F = new TFieldClass(&T);
    F->SetFieldName(Name);
    // A Size of 0 means the field keeps the size its class gives it.
    if (Size) {
        F->SetSize(Size);
    }
    // Attaching comes last, so the field already has its name and size when the table gets it.
    F->SetDataSet(&T);
    return F;
}

// The persistent fields of the demonstration's order table, as its form file gives them.
void AddOrderFields(TTable& Orders, TTable& Employees) {
    // The order of these calls is the order of Fields(), which a test compares name by name.
    // Freight and AmountPaid have no field here; tests rely on that to check hidden columns.
    AddField<TFloatField>(Orders, "OrderNo");
    AddField<TFloatField>(Orders, "CustNo")->SetRequired(true);
    AddField<TDateTimeField>(Orders, "SaleDate");
    AddField<TDateTimeField>(Orders, "ShipDate");
    AddField<TIntegerField>(Orders, "EmpNo")->SetRequired(true);
    AddField<TStringField>(Orders, "PO", 15);
    AddField<TStringField>(Orders, "Terms", 6);
    AddField<TStringField>(Orders, "PaymentMethod", 7);
    AddField<TCurrencyField>(Orders, "ItemsTotal");
    AddField<TFloatField>(Orders, "TaxRate");
    AddField<TStringField>(Orders, "ShipVIA", 7);
    // A lookup field takes its value from another table: the order's EmpNo is searched in the
    // EmpNo of Employees, and the FirstName found there is shown. Because the address of Employees
    // is kept, callers declare that table before Orders, so it is destroyed after it, and they
    // open it first.
    TField* Employee = AddField<TStringField>(Orders, "Employee", 25);
    Employee->SetFieldKind(fkLookup);
    Employee->SetKeyFields("EmpNo");
    Employee->SetLookupDataSet(&Employees);
    Employee->SetLookupKeyFields("EmpNo");
    Employee->SetLookupResultField("FirstName");
}

} // namespace

// A failed Open must leave the table closed, besides naming what was not found. MessageOf hands
// back the error's text, so the test can go on to look at Active().
TEST_F(EngineTableTest, MissingTableAndAliasAreNamedInTheError) {
    TTable T;
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("nosuch.db");
    const std::string Msg = MessageOf([&] { T.Open(); });
    EXPECT_TRUE(Contains(Msg, "Table 'nosuch.db' does not exist in database 'DBDEMOS'")) << Msg;
    EXPECT_FALSE(T.Active());

    TTable U;
    U.SetDatabaseName("NOALIAS");
    U.SetTableName("orders.db");
    const std::string Msg2 = MessageOf([&] { U.Open(); });
    EXPECT_TRUE(Contains(Msg2, "'NOALIAS'")) << Msg2;
    EXPECT_FALSE(U.Active());
}

// With no field attached before Open, the table makes its own, one for each column. The expected
// names come from the engine's catalogue rather than from a list kept in the test.
TEST_F(EngineTableTest, DefaultFieldsFollowTheDeclaredColumnsAndRowsComeInKeyOrder) {
    // Stored last, so only key order puts it first.
    SqlExec(Db.Path(), "INSERT INTO \"customer.db\" (CustNo, Company) VALUES (1, 'First Key Ltd')");
    TTable T;
    Open(T, "customer.db");
    // PerEngine picks the text for the engine under test: the first for SQLite, the second for
    // PostgreSQL. The second query needs its ORDER BY, as SQL promises no row order without one.
    const auto Columns =
        SqlRows(Db.Path(), PerEngine("SELECT name FROM pragma_table_info('customer.db')",
                                     "SELECT column_name FROM information_schema.columns "
                                     "WHERE table_name = 'customer.db' ORDER BY ordinal_position"));
    // An ASSERT, because the loop below uses the field index to read Columns and would run past
    // its end if there were more fields than columns.
    ASSERT_EQ(T.FieldCount(), int(Columns.size()));
    for (int I = 0; I < T.FieldCount(); ++I) {
        EXPECT_EQ(T.Fields(I)->FieldName(), Columns[size_t(I)][0]);
    }
    EXPECT_EQ(T.FieldByName("CustNo")->DataType(), ftFloat);
    EXPECT_EQ(T.FieldByName("Company")->DataType(), ftString);
    EXPECT_EQ(T.FieldByName("Company")->Size(), 30);
    EXPECT_EQ(T.FieldByName("LastInvoiceDate")->DataType(), ftDateTime);
    EXPECT_EQ(std::to_string(T.RecordCount()),
              SqlValue(Db.Path(), "SELECT count(*) FROM \"customer.db\""));

    // The same rows read directly and sorted by key, to be walked in step with the table's cursor.
    const auto Keys =
        SqlRows(Db.Path(), "SELECT CustNo, Company FROM \"customer.db\" ORDER BY CustNo");
    size_t Row = 0;
    for (T.First(); !T.Eof(); T.Next(), ++Row) {
        // Stops before Keys is read out of range when the table yields too many rows; the
        // comparison after the loop catches too few.
        ASSERT_LT(Row, Keys.size());
        EXPECT_EQ(T.FieldByName("CustNo")->AsFloat(), std::stod(Keys[Row][0]));
        EXPECT_EQ(T.FieldByName("Company")->AsString(), Keys[Row][1]);
    }
    EXPECT_EQ(Row, Keys.size());
    T.First();
    EXPECT_EQ(T.FieldByName("Company")->AsString(), "First Key Ltd");
}

// Covers how stored values turn into field text, using rows set to known contents before the table
// is opened.
TEST_F(EngineTableTest, ValuesReadInTheirFieldsForms) {
    SqlExec(Db.Path(),
            "UPDATE \"orders.db\" SET SaleDate = '2022-03-04 00:00:00', "
            "ShipDate = '2022-03-05 14:30:00', ItemsTotal = 1234.5 WHERE OrderNo = 1010");
    SqlExec(Db.Path(), "UPDATE \"orders.db\" SET ShipDate = NULL, PO = NULL WHERE OrderNo = 1011");
    TTable T;
    Open(T, "orders.db");
    Locate(T, "OrderNo", "1010");
    // A time of midnight is left out of the text, while the 14:30:00 of ShipDate is shown after
    // its date.
    EXPECT_EQ(T.FieldByName("SaleDate")->AsString(), "2022-03-04");
    EXPECT_EQ(T.FieldByName("ShipDate")->AsString(), "2022-03-05 14:30:00");
    // 1234.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(T.FieldByName("ItemsTotal")->AsFloat(), 1234.5);
    EXPECT_EQ(T.FieldByName("EmpNo")->DataType(), ftInteger);
    Locate(T, "OrderNo", "1011");
    EXPECT_TRUE(T.FieldByName("ShipDate")->IsNull());
    EXPECT_TRUE(T.FieldByName("PO")->IsNull());
    // Null reads as an empty string, so IsNull() is what to ask when the difference matters.
    EXPECT_EQ(T.FieldByName("PO")->AsString(), "");
}

TEST_F(EngineTableTest, PersistentFieldsBindByNameAndHideTheOtherColumns) {
    TTable Employees;
    Open(Employees, "employee.db");
    TTable Orders;
    AddOrderFields(Orders, Employees);
    Open(Orders, "orders.db");
    const char* Names[] = {"OrderNo",    "CustNo",  "SaleDate", "ShipDate",
                           "EmpNo",      "PO",      "Terms",    "PaymentMethod",
                           "ItemsTotal", "TaxRate", "ShipVIA",  "Employee"};
    // Eleven columns of orders.db plus the lookup field Employee, which the table itself does not
    // store.
    ASSERT_EQ(Orders.FieldCount(), 12);
    for (int I = 0; I < 12; ++I) {
        EXPECT_EQ(Orders.Fields(I)->FieldName(), Names[I]);
    }
    // FindField answers nullptr for a column without a field, even though orders.db has that
    // column.
    EXPECT_EQ(Orders.FindField("Freight"), nullptr);
    EXPECT_EQ(Orders.FindField("AmountPaid"), nullptr);
    EXPECT_EQ(std::to_string(Orders.RecordCount()),
              SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\""));

    // Every field shows the row's value; the lookup gives the employee's first name.
    for (const char* Order : {"1003", "1100", "1202"}) {
        Locate(Orders, "OrderNo", Order);
        // The join works out the employee's first name independently of the lookup field, so the
        // two results can be compared.
        const auto Row = SqlRows(
            Db.Path(), std::string("SELECT o.ShipVIA, o.PaymentMethod, o.EmpNo, e.FirstName "
                                   "FROM \"orders.db\" o JOIN \"employee.db\" e "
                                   "ON o.EmpNo = e.EmpNo WHERE o.OrderNo = ") +
                           Order);
        ASSERT_EQ(Row.size(), 1u);
        EXPECT_EQ(Orders.FieldByName("ShipVIA")->AsString(), Row[0][0]);
        EXPECT_EQ(Orders.FieldByName("PaymentMethod")->AsString(), Row[0][1]);
        EXPECT_EQ(Orders.FieldByName("EmpNo")->AsString(), Row[0][2]);
        EXPECT_EQ(Orders.FieldByName("Employee")->AsString(), Row[0][3]);
    }
}

// One row of the parameter list: a field name, the type to give it, and whether orders.db should
// then open.
struct TPersistentCase {
    const char* Name;
    TFieldType Type;
    bool Opens;
};

// Combines the fixture, for Db, with the gtest interface that supplies GetParam().
class PersistentFieldTypeTest : public EngineTableTest,
                                public ::testing::WithParamInterface<TPersistentCase> {};

TEST_P(PersistentFieldTypeTest, IncompatibleOrMissingColumnRefusesOpen) {
    const TPersistentCase& C = GetParam();
    TTable T;
    // The same steps as AddField, except that the field class is chosen at run time from the
    // case's type.
    TField* F = CreateFieldOfType(&T, C.Type);
    F->SetFieldName(C.Name);
    F->SetDataSet(&T);
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("orders.db");
    if (C.Opens) {
        ASSERT_NO_THROW(T.Open());
        EXPECT_EQ(T.FieldCount(), 1);
        T.First();
        EXPECT_FALSE(T.Fields(0)->AsString().empty());
    } else {
        const std::string Msg = MessageOf([&] { T.Open(); });
        // The error has to name both the offending field, in quotes, and the table, so that a user
        // can find the form that is wrong.
        EXPECT_TRUE(Contains(Msg, std::string("'") + C.Name + "'")) << Msg;
        EXPECT_TRUE(Contains(Msg, "orders.db")) << Msg;
        EXPECT_FALSE(T.Active());
    }
}

// Compatibility runs one way for numbers: the integer column EmpNo may be read through a float
// field, but the float column OrderNo is refused for an integer field. SaleDate accepts a date
// field as well as a date-time field, yet not a string field.
INSTANTIATE_TEST_SUITE_P(Cases, PersistentFieldTypeTest,
                         ::testing::Values(TPersistentCase{"SaleDate", ftString, false},
                                           TPersistentCase{"OrderNo", ftInteger, false},
                                           TPersistentCase{"PaymentMethod", ftFloat, false},
                                           TPersistentCase{"NoSuchColumn", ftString, false},
                                           TPersistentCase{"EmpNo", ftFloat, true},
                                           TPersistentCase{"SaleDate", ftDateTime, true},
                                           TPersistentCase{"SaleDate", ftDate, true},
                                           TPersistentCase{"ItemsTotal", ftFloat, true},
                                           TPersistentCase{"PO", ftString, true}));

TEST_F(EngineTableTest, EditIsWrittenBackAndOnlyTheChangedColumns) {
    // A dump of the whole table, so that a stray change in a row or column the test never touched
    // would show up.
    const auto Before = TableDump(Db.Path(), "orders.db");
    TTable T;
    Open(T, "orders.db");
    Locate(T, "OrderNo", "1050");
    T.Edit();
    T.FieldByName("PaymentMethod")->SetAsString("Cash");
    T.FieldByName("ShipDate")->SetAsString("2024-05-06 10:20:30");
    T.FieldByName("PO")->Clear();
    T.Post();
    // SqlRows gives a null as the text "NULL", so this expects that Clear() stored a real null in
    // PO and not an empty string.
    EXPECT_EQ(SqlRows(Db.Path(),
                      "SELECT PaymentMethod, ShipDate, PO FROM \"orders.db\" WHERE OrderNo = 1050"),
              (std::vector<std::vector<std::string>>{{"Cash", "2024-05-06 10:20:30", "NULL"}}));
    // Nothing else changed: the other rows, and the other columns of this row.
    const auto After = TableDump(Db.Path(), "orders.db");
    ASSERT_EQ(After.size(), Before.size());
    for (size_t R = 0; R < After.size(); ++R) {
        // Column 0 is OrderNo. It is compared as a number so that the way the engine prints a
        // float key does not matter.
        if (std::stod(After[R][0]) == 1050) {
            for (size_t C = 0; C < After[R].size(); ++C) {
                // The numbers are zero-based positions in the declared column order and must be
                // revised if orders.db gains or loses a column before them.
                if (C != 3 && C != 7 && C != 9) { // ShipDate, PO, PaymentMethod
                    EXPECT_EQ(After[R][C], Before[R][C]) << "column " << C;
                }
            }
        } else {
            EXPECT_EQ(After[R], Before[R]);
        }
    }
    // A fresh open reads what was written.
    TTable Again;
    Open(Again, "orders.db");
    Locate(Again, "OrderNo", "1050");
    EXPECT_EQ(Again.FieldByName("ShipDate")->AsString(), "2024-05-06 10:20:30");
    EXPECT_TRUE(Again.FieldByName("PO")->IsNull());
}

// The update has to search for the key the row had before the edit. Here that is 1060; searching
// for 7060 would match nothing, since the file does not hold that key yet.
TEST_F(EngineTableTest, KeyChangeIsWrittenByTheOldKey) {
    TTable T;
    Open(T, "orders.db");
    Locate(T, "OrderNo", "1060");
    T.Edit();
    T.FieldByName("OrderNo")->SetAsFloat(7060);
    T.Post();
    // Zero rows under the old key and one under the new show that the row was changed in place,
    // not copied.
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE OrderNo = 1060"), "0");
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE OrderNo = 7060"), "1");
    // The store knows the new key: a second edit finds the row again.
    T.Edit();
    T.FieldByName("Terms")->SetAsString("FOB");
    T.Post();
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT Terms FROM \"orders.db\" WHERE OrderNo = 7060"), "FOB");
}

TEST_F(EngineTableTest, InsertAndDeleteAreWrittenBack) {
    TTable T;
    Open(T, "orders.db");
    const int Count = T.RecordCount();
    T.Append();
    T.FieldByName("OrderNo")->SetAsFloat(9001);
    // Customer and employee numbers are read from their own tables, so the new order refers to
    // records that exist.
    T.FieldByName("CustNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT min(CustNo) FROM \"customer.db\""));
    T.FieldByName("EmpNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT max(EmpNo) FROM \"employee.db\""));
    T.FieldByName("SaleDate")->SetAsString("2025-01-02");
    T.FieldByName("ShipVIA")->SetAsString("DHL");
    T.Post();
    EXPECT_EQ(T.RecordCount(), Count + 1);
    // Shows what reaches the file: the date typed without a time is stored with 00:00:00, the
    // untouched ShipDate is null, and the key has the column's floating type.
    EXPECT_EQ(SqlRows(Db.Path(), "SELECT SaleDate, ShipVIA, ShipDate, " +
                                     PerEngine("typeof(OrderNo)", "pg_typeof(OrderNo)::text") +
                                     " FROM \"orders.db\" WHERE OrderNo = 9001"),
              (std::vector<std::vector<std::string>>{
                  {"2025-01-02 00:00:00", "DHL", "NULL", PerEngine("real", "double precision")}}));

    Locate(T, "OrderNo", "1100");
    T.Delete();
    // One record added and one deleted bring the count back to where it began; the file is then
    // checked for the same total.
    EXPECT_EQ(T.RecordCount(), Count);
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE OrderNo = 1100"), "0");
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\""), std::to_string(Count));
}

// The persistent fields leave Freight and AmountPaid out, so nothing can set them and the new row
// holds null there. CustNo and EmpNo are marked required in AddOrderFields and are filled in
// before Post.
TEST_F(EngineTableTest, InsertWithHiddenColumnsLeavesThemNull) {
    TTable Employees;
    Open(Employees, "employee.db");
    TTable Orders;
    AddOrderFields(Orders, Employees);
    Open(Orders, "orders.db");
    Orders.Insert();
    Orders.FieldByName("OrderNo")->SetAsFloat(9100);
    Orders.FieldByName("CustNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT max(CustNo) FROM \"customer.db\""));
    Orders.FieldByName("EmpNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT min(EmpNo) FROM \"employee.db\""));
    Orders.Post();
    EXPECT_EQ(
        SqlRows(Db.Path(), "SELECT Freight, AmountPaid FROM \"orders.db\" WHERE OrderNo = 9100"),
        (std::vector<std::vector<std::string>>{{"NULL", "NULL"}}));
}

TEST_F(EngineTableTest, DuplicateKeyIsRefusedWithTheEnginesMessageAndChangesNothing) {
    const auto Before = TableDump(Db.Path(), "orders.db");
    TTable T;
    Open(T, "orders.db");
    const int Count = T.RecordCount();
    T.Append();
    // Order 1003 is already in the table, so the engine itself must reject the insert.
    T.FieldByName("OrderNo")->SetAsFloat(1003);
    T.FieldByName("CustNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT min(CustNo) FROM \"customer.db\""));
    T.FieldByName("EmpNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT min(EmpNo) FROM \"employee.db\""));
    T.FieldByName("PO")->SetAsString("PO-DUP");
    const std::string Msg = MessageOf([&] { T.Post(); });
    // The message carries the engine's own words, which differ between the two, followed by an
    // explanation that is the same for both.
    EXPECT_TRUE(Contains(Msg, PerEngine("UNIQUE constraint failed", "duplicate key value"))) << Msg;
    EXPECT_TRUE(Contains(Msg, "another record has the same key")) << Msg;
    // The refused record is still being inserted, with what was typed.
    EXPECT_EQ(T.State(), dsInsert);
    EXPECT_EQ(T.FieldByName("PO")->AsString(), "PO-DUP");
    // Cancel drops the refused record, and the count returns to its value before Append.
    T.Cancel();
    EXPECT_EQ(T.RecordCount(), Count);
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
    // The connection is usable afterwards: no transaction was left open.
    Locate(T, "OrderNo", "1004");
    T.Edit();
    T.FieldByName("PO")->SetAsString("PO-AFTER");
    T.Post();
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT PO FROM \"orders.db\" WHERE OrderNo = 1004"), "PO-AFTER");
}

// Here the refusal comes from a trigger and hits an edit rather than an insert. The trigger
// objects just to the value 'Frozen', so the failure is tied to what the test types.
TEST_F(EngineTableTest, EngineRefusalOfAnEditKeepsStoreAndFile) {
    SqlExec(Db.Path(),
            PerEngine("CREATE TRIGGER frozen BEFORE UPDATE ON \"orders.db\" WHEN NEW.Terms = "
                      "'Frozen' BEGIN SELECT RAISE(ABORT, 'terms may not be frozen'); END",
                      "CREATE FUNCTION frozen() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "IF NEW.\"Terms\" = 'Frozen' THEN RAISE 'terms may not be frozen'; END IF; "
                      "RETURN NEW; END $$; CREATE TRIGGER frozen BEFORE UPDATE ON \"orders.db\" "
                      "FOR EACH ROW EXECUTE FUNCTION frozen()"));
    const auto Before = TableDump(Db.Path(), "orders.db");
    TTable T;
    Open(T, "orders.db");
    Locate(T, "OrderNo", "1020");
    const std::string OldTerms = T.FieldByName("Terms")->AsString();
    T.Edit();
    T.FieldByName("Terms")->SetAsString("Frozen");
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "terms may not be frozen")) << Msg;
    // A refused Post leaves the record in edit state with the change pending; it takes the Cancel
    // below to bring the old Terms back.
    EXPECT_EQ(T.State(), dsEdit);
    T.Cancel();
    EXPECT_EQ(T.FieldByName("Terms")->AsString(), OldTerms);
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
}

TEST_F(EngineTableTest, RecordGoneFromTheFileIsReportedOnPostAndDelete) {
    TTable T;
    Open(T, "orders.db");
    const int Count = T.RecordCount();
    // The rows go behind the table's back. T still holds the records it read at Open, which is why
    // Locate can find 1030 and 1031 afterwards.
    SqlExec(Db.Path(), "DELETE FROM \"orders.db\" WHERE OrderNo IN (1030, 1031)");
    Locate(T, "OrderNo", "1030");
    T.Edit();
    T.FieldByName("Terms")->SetAsString("COD");
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "not found")) << Msg;
    // Ends the failed edit before Locate moves the cursor to another record.
    T.Cancel();
    Locate(T, "OrderNo", "1031");
    const std::string Msg2 = MessageOf([&] { T.Delete(); });
    EXPECT_TRUE(Contains(Msg2, "not found")) << Msg2;
    // A refused delete takes nothing out of the open table: the count still includes both vanished
    // rows, and the cursor stays on 1031.
    EXPECT_EQ(T.RecordCount(), Count);
    EXPECT_EQ(T.FieldByName("OrderNo")->AsString(), "1031");
}

TEST_F(EngineTableTest, QuotesInValuesAndNamesTravelIntact) {
    TTable T;
    Open(T, "customer.db");
    Locate(T, "Company", "O'Malley's Reef Divers");
    const std::string Key = T.FieldByName("CustNo")->AsString();
    // A double quote, single quotes, a semicolon and a comment mark, each of which would break a
    // statement built by pasting the value in. At 27 characters it is not too long for the column.
    const std::string Tricky = "Bob \"B\" O'Hara'; DROP x; --"; // fits Company's 30
    T.Edit();
    T.FieldByName("Company")->SetAsString(Tricky);
    T.Post();
    // Key can be appended without quotes because CustNo is numeric.
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT Company FROM \"customer.db\" WHERE CustNo = " + Key),
              Tricky);
    TTable Again;
    Open(Again, "customer.db");
    Locate(Again, "CustNo", Key);
    EXPECT_EQ(Again.FieldByName("Company")->AsString(), Tricky);

    // Table and column names with quotes and blanks are quoted, not pasted.
    SqlExec(Db.Path(),
            "CREATE TABLE \"odd \"\"name\"\".db\" (\"Key \"\"A\"\"\" INTEGER PRIMARY KEY, "
            "\"Val'ue\" VARCHAR(10))");
    SqlExec(Db.Path(), "INSERT INTO \"odd \"\"name\"\".db\" VALUES (1, 'one')");
    TTable Odd;
    Open(Odd, "odd \"name\".db");
    ASSERT_EQ(Odd.RecordCount(), 1);
    // No Locate is needed: after Open the cursor is on the first record, and this table has just
    // one.
    Odd.Edit();
    Odd.FieldByName("Val'ue")->SetAsString("it's");
    Odd.Post();
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT \"Val'ue\" FROM \"odd \"\"name\"\".db\""), "it's");
}

// Two separate reasons for refusing changes: a table without a key, and a table set to read-only.
// Both report CanModify() as false and throw on Edit.
TEST_F(EngineTableTest, ReadOnlyAndKeylessTablesRefuseChanges) {
    SqlExec(Db.Path(), "CREATE TABLE \"nokey.db\" (A INTEGER, B VARCHAR(5)); "
                       "INSERT INTO \"nokey.db\" VALUES (2, 'b'), (1, 'a')");
    TTable Keyless;
    // This table has no primary key, so there is no key by which a changed row could be found
    // again in the file. Reading it still works.
    Open(Keyless, "nokey.db");
    EXPECT_EQ(Keyless.RecordCount(), 2);
    EXPECT_FALSE(Keyless.CanModify());
    EXPECT_THROW(Keyless.Edit(), EDatabaseError);
    EXPECT_THROW(Keyless.Append(), EDatabaseError);
    EXPECT_EQ(Keyless.State(), dsBrowse);

    TTable T;
    // Set before Open, as the setter throws once the table is open. orders.db has a key and is
    // edited in other tests, so the refusals below come from this flag.
    T.SetReadOnly(true);
    Open(T, "orders.db");
    EXPECT_FALSE(T.CanModify());
    EXPECT_THROW(T.Edit(), EDatabaseError);
    EXPECT_THROW(T.Delete(), EDatabaseError);
    EXPECT_THROW(T.SetReadOnly(false), EDatabaseError); // only while closed
    EXPECT_THROW(T.SetTableName("customer.db"), EDatabaseError);
}

TEST_F(EngineTableTest, ReopenReadsTheFileAgain) {
    TTable T;
    Open(T, "employee.db");
    const int Count = T.RecordCount();
    SqlExec(
        Db.Path(),
        "INSERT INTO \"employee.db\" (EmpNo, LastName, FirstName) VALUES (900, 'New', 'Person')");
    T.Close();
    T.Open();
    EXPECT_EQ(T.RecordCount(), Count + 1);
    // Rows come in key order, so the new employee is last as long as 900 is the highest EmpNo.
    T.Last();
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "New");
}

// Refresh reads what the database holds now: a changed value, a new row, a removed row; the
// fields stay the same objects, the filter applies to the new rows and the cursor stays put.
TEST_F(EngineTableTest, RefreshReadsTheDatabaseAgain) {
    TTable T;
    Open(T, "customer.db");
    // Kept across Refresh to check that code holding a field pointer need not fetch it again.
    TField* Company = T.FieldByName("Company");
    const int Before = T.RecordCount();
    // The row to be renamed is the one under the cursor, so the same position must show the new
    // name after Refresh. The inserted key 99999 is meant to sort after it and leave its position
    // alone.
    T.SetRecNo(3);
    const std::string Third = T.FieldByName("CustNo")->AsString();

    SqlExec(Db.Path(),
            "UPDATE \"customer.db\" SET Company = 'Renamed Ltd' WHERE CustNo = " + Third +
                "; INSERT INTO \"customer.db\" (CustNo, Company) VALUES (99999, 'Newcomer');");
    EXPECT_NE(Company->AsString(), "Renamed Ltd"); // nothing is read until asked
    T.Refresh();
    EXPECT_EQ(T.FieldByName("Company"), Company);
    EXPECT_EQ(T.RecordCount(), Before + 1);
    EXPECT_EQ(T.RecNo(), 3);
    EXPECT_EQ(Company->AsString(), "Renamed Ltd");

    T.SetFilter("[Company] = 'Newcomer'");
    T.SetFiltered(true);
    ASSERT_EQ(T.RecordCount(), 1);
    // Removes the one row the filter lets through. After Refresh the filter is still in force, so
    // the table is left with no records and stands at its end.
    SqlExec(Db.Path(), "DELETE FROM \"customer.db\" WHERE CustNo = 99999");
    T.Refresh();
    EXPECT_EQ(T.RecordCount(), 0);
    EXPECT_TRUE(T.Eof());
}

// Refresh during an edit posts first; reading the rows again without that would lose what was
// typed. On a closed table it throws instead of opening it.
TEST_F(EngineTableTest, RefreshPostsAPendingEditFirstAndNeedsAnOpenTable) {
    TTable T;
    Open(T, "customer.db");
    T.First();
    const std::string Key = T.FieldByName("CustNo")->AsString();
    T.Edit();
    T.FieldByName("Company")->SetAsString("Posted By Refresh");
    T.Refresh();
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT Company FROM \"customer.db\" WHERE CustNo = " + Key),
              "Posted By Refresh");
    T.Close();
    EXPECT_THROW(T.Refresh(), EDatabaseError);
}
