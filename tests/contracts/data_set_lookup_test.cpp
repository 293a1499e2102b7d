// Lookup fields: resolved through the lookup dataset's key (one or several fields), kept
// fresh when either dataset changes, refused as targets of writes and filters.
#include "data_set_test_support.h"

// Checks that a lookup field shows the right text from another dataset whatever happens to either
// side. LookupTest sets up Orders, whose Employee field takes the order's EmpNo, finds that number
// in Emp and shows the FirstName found there. The tests then change the order's key, change,
// filter or close Emp, or free a lookup dataset, and read the names again. A separate test matches
// on two key fields together.
class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Emp.FieldDefs().Add("EmpNo", ftInteger);
        Emp.FieldDefs().Add("FirstName", ftString, 15);
        Emp.FieldDefs().Add("Dept", ftString, 4);
        Emp.CreateTable();
        Emp.Open();
        AppendRow(&Emp, {{"EmpNo", "5"}, {"FirstName", "Kim"}, {"Dept", "A"}});
        AppendRow(&Emp, {{"EmpNo", "7"}, {"FirstName", "Ann"}, {"Dept", "B"}});
        AppendRow(&Emp, {{"EmpNo", "9"}, {"FirstName", "Leo"}, {"Dept", "A"}});
        // A second EmpNo 7, placed after Ann: the first match answers as long as it is there, and
        // this one takes over when Ann is deleted.
        AppendRow(&Emp, {{"EmpNo", "7"}, {"FirstName", "Second Ann"}, {"Dept", "C"}});

        Orders.FieldDefs().Add("OrderNo", ftFloat);
        Orders.FieldDefs().Add("EmpNo", ftFloat); // a float key into an integer column
        Orders.FieldDefs().Add("Employee", ftString, 25);
        Orders.CreateTable();
        Employee = Orders.FieldByName("Employee");
        Employee->SetFieldKind(fkLookup);
        Employee->SetLookupDataSet(&Emp);
        Employee->SetKeyFields("EmpNo");
        Employee->SetLookupKeyFields("EmpNo");
        Employee->SetLookupResultField("FirstName");
        Orders.Open();
        AppendRow(&Orders, {{"OrderNo", "1"}, {"EmpNo", "5"}});
        AppendRow(&Orders, {{"OrderNo", "2"}, {"EmpNo", "7"}});
        // No employee has number 4 yet, so this order shows no name until a test adds one.
        AppendRow(&Orders, {{"OrderNo", "3"}, {"EmpNo", "4"}});
        // EmpNo stays null here, and a null key finds nothing.
        AppendRow(&Orders, {{"OrderNo", "4"}});
        Orders.First();
    }
    // Reads the names by record number, from 1 to RecordCount, so that one call shows all orders
    // without scrolling through them. Index 0 of the result is record 1.
    std::vector<std::string> Names() {
        std::vector<std::string> R;
        for (int I = 1; I <= Orders.RecordCount(); ++I) {
            R.push_back(Orders.TextAt(I, Employee));
        }
        return R;
    }
    TkbmMemTable Emp;
    TkbmMemTable Orders;
    TField* Employee = nullptr;
};

TEST_F(LookupTest, ResolvesTheKeyOfEachRecord) {
    EXPECT_EQ(Employee->AsString(), "Kim");
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Kim", "Ann", "", ""})); // first match, none, null key
    Orders.Next();
    EXPECT_EQ(Employee->AsString(), "Ann");
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{int64_t(9)}, "FirstName"),
              TValue{std::string("Leo")});
    EXPECT_TRUE(IsNullValue(Emp.LookupValue("EmpNo", TValue{int64_t(1)}, "FirstName")));
    // The key is compared by value across types: the integer 9, the float 9.0 and the text 9 all
    // find Leo's row in the integer column.
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{9.0}, "Dept"), TValue{std::string("A")});
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{std::string("9")}, "FirstName"),
              TValue{std::string("Leo")});
}

TEST_F(LookupTest, FollowsTheEditBufferOfTheKeyField) {
    Orders.Edit();
    Orders.FieldByName("EmpNo")->SetAsString("9");
    EXPECT_EQ(Employee->AsString(), "Leo");
    // Reading by number also goes through the edit buffer when the record asked for is the one
    // being edited.
    EXPECT_EQ(Orders.TextAt(1, Employee), "Leo");
    Orders.Cancel();
    EXPECT_EQ(Employee->AsString(), "Kim");
}

TEST_F(LookupTest, StaysRightWhenTheLookupDataSetChanges) {
    // Reading the names before the change matters: an answer kept from this reading would show up
    // as stale below.
    EXPECT_EQ(Names()[0], "Kim");
    Emp.First();
    Emp.Edit();
    Emp.FieldByName("FirstName")->SetAsString("Kimberly");
    EXPECT_EQ(Names()[0], "Kim"); // not yet posted
    Emp.Post();
    EXPECT_EQ(Names()[0], "Kimberly");
    AppendRow(&Emp, {{"EmpNo", "4"}, {"FirstName", "Newcomer"}});
    EXPECT_EQ(Names()[2], "Newcomer");
    // AppendRow leaves the cursor on the new row, so this edits Newcomer and moves its key from 4
    // to 44. Order 3 then has no match again.
    Emp.Edit();
    Emp.FieldByName("EmpNo")->SetAsString("44"); // the key itself changes
    Emp.Post();
    EXPECT_EQ(Names()[2], "");
    Emp.First();
    Emp.Next();
    // First and Next have led to record 2, which is Ann.
    Emp.Delete(); // the first EmpNo 7: the second one answers now
    EXPECT_EQ(Names()[1], "Second Ann");
    Emp.Close();
    // A closed lookup dataset gives empty names, not an error.
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", "", ""}));
    Emp.Open();
    // The memory table is empty after reopening, so employee 5 has to be added anew; Kimberly must
    // not come back.
    AppendRow(&Emp, {{"EmpNo", "5"}, {"FirstName", "Back"}});
    EXPECT_EQ(Names()[0], "Back");
}

TEST_F(LookupTest, AFilterOnTheLookupDataSetDoesNotHideResults) {
    Emp.SetFilter("[Dept] = 'B'");
    Emp.SetFiltered(true);
    // Kim is in department A, which the filter hides from the cursor, but the lookup still finds
    // the row.
    EXPECT_EQ(Names()[0], "Kim");
}

TEST_F(LookupTest, WritingTheLookupFieldIsRefusedAndNamesTheKeyField) {
    Orders.Edit();
    std::string M = MessageOf<EDatabaseError>([&] { Employee->SetAsString("Ann"); });
    EXPECT_NE(M.find("'Employee' is a lookup field"), std::string::npos) << M;
    EXPECT_NE(M.find("'EmpNo'"), std::string::npos) << M;
    EXPECT_TRUE(Employee->CanModify()); // a lookup combo box may set the key through it
    // The lookup field holds no data of its own, so whether it can be modified depends on its key
    // field.
    Orders.FieldByName("EmpNo")->SetReadOnly(true);
    EXPECT_FALSE(Employee->CanModify());
}

TEST_F(LookupTest, TheFilterLanguageRefusesLookupFields) {
    EXPECT_THROW(Orders.SetFilter("[Employee] = 'Ann'"), EFilterError);
    // The refused text is not kept: the filter stays as it was, empty here.
    EXPECT_EQ(Orders.Filter(), "");
}

TEST_F(LookupTest, ALookupDataSetThatGoesIsForgotten) {
    TkbmMemTable Orders2;
    Orders2.FieldDefs().Add("EmpNo", ftInteger);
    Orders2.FieldDefs().Add("Name", ftString, 15);
    Orders2.CreateTable();
    auto Temp = std::make_unique<TkbmMemTable>();
    Temp->FieldDefs().Add("EmpNo", ftInteger);
    Temp->FieldDefs().Add("FirstName", ftString, 15);
    Temp->CreateTable();
    TField* Name = Orders2.FieldByName("Name");
    Name->SetFieldKind(fkLookup);
    Name->SetLookupDataSet(Temp.get());
    Name->SetKeyFields("EmpNo");
    Name->SetLookupKeyFields("EmpNo");
    Name->SetLookupResultField("FirstName");
    // Temp is never opened by the test; opening Orders2 opens it for the lookup, so this has to
    // come before rows are added to Temp.
    Orders2.Open();
    AppendRow(Temp.get(), {{"EmpNo", "1"}, {"FirstName", "One"}});
    AppendRow(&Orders2, {{"EmpNo", "1"}});
    EXPECT_EQ(Name->AsString(), "One");
    // Freed while Orders2 is open and has just resolved a name through it. The field must drop its
    // pointer and read as null, with neither the old name nor an error.
    Temp.reset();
    EXPECT_EQ(Name->LookupDataSet(), nullptr);
    EXPECT_TRUE(Name->IsNull());
}

TEST(CompositeLookupTest, SeveralKeyFieldsMatchTogether) {
    TkbmMemTable Prices;
    Prices.FieldDefs().Add("Part", ftString, 8);
    Prices.FieldDefs().Add("Size", ftInteger);
    Prices.FieldDefs().Add("Price", ftCurrency);
    Prices.CreateTable();
    Prices.Open();
    AppendRow(&Prices, {{"Part", "bolt"}, {"Size", "4"}, {"Price", "0.1"}});
    AppendRow(&Prices, {{"Part", "bolt"}, {"Size", "6"}, {"Price", "0.15"}});
    AppendRow(&Prices, {{"Part", "nut"}, {"Size", "4"}, {"Price", "0.05"}});
    TkbmMemTable Lines;
    Lines.FieldDefs().Add("Part", ftString, 8);
    // A smallint key against an integer column: each part of a composite key may differ in type
    // from its counterpart.
    Lines.FieldDefs().Add("Size", ftSmallint);
    Lines.FieldDefs().Add("Price", ftFloat);
    Lines.CreateTable();
    TField* Price = Lines.FieldByName("Price");
    Price->SetFieldKind(fkLookup);
    Price->SetLookupDataSet(&Prices);
    // The two lists are separated by semicolons and paired by position, Part with Part and Size
    // with Size.
    Price->SetKeyFields("Part;Size");
    Price->SetLookupKeyFields("Part;Size");
    Price->SetLookupResultField("Price");
    Lines.Open();
    AppendRow(&Lines, {{"Part", "bolt"}, {"Size", "6"}});
    AppendRow(&Lines, {{"Part", "nut"}, {"Size", "4"}});
    // Both nut and size 6 occur in Prices, but not in the same row, so there is no price.
    AppendRow(&Lines, {{"Part", "nut"}, {"Size", "6"}});
    EXPECT_EQ(Lines.TextAt(1, Price), "0.15");
    EXPECT_EQ(Lines.TextAt(2, Price), "0.05");
    EXPECT_EQ(Lines.TextAt(3, Price), "");
    // The result comes from a currency column and is read as a double; std::get would throw if the
    // value held another type.
    EXPECT_DOUBLE_EQ(std::get<double>(Lines.ValueAt(1, Price)), 0.15);
}
