// Datasets beyond the common suite: persistent fields bound by name (and refused when they do
// not fit), default fields, lookups through the lookup dataset's key and their freshness,
// calculated fields, controls disabled and enabled, data sources and their links.
#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Runs memory tables through their public calls and compares what comes back with expected values,
// messages or logs of notifications. A test or its fixture defines columns, turns some fields into
// lookup or calculated ones where needed, opens the table and fills it with text through the
// helper below. Results are then read at the cursor, through a field, or by record number counted
// from 1, which leaves the cursor where it is. Link tests put a recording link behind a data
// source and compare the order of its calls. The last tests load rows straight into the store when
// the table opens.
static void AppendRow(TDataSet* D, const std::vector<std::pair<const char*, const char*>>& Values) {
    D->Append();
    for (auto [Name, Text] : Values) {
        // Values go in as text and each field converts them to its own type. A column not listed
        // is never set and stays null, which is how the tests get a null key or quantity.
        D->FieldByName(Name)->SetAsString(Text);
    }
    D->Post();
}

// Catches E alone, so an exception of another type escapes and fails the test. If nothing is
// thrown, the fixed text returned cannot match an expected message, and the failure output shows
// why.
template <class E, class Fn> static std::string MessageOf(Fn&& Call) {
    try {
        Call();
    } catch (const E& Ex) {
        return Ex.what();
    }
    return "(no exception)";
}

// --- persistent fields ----------------------------------------------------------------------

class PersistentFieldsTest : public ::testing::Test {
protected:
    // Leaves the table closed, so that each test can attach its persistent fields before Open
    // binds them to these definitions. The order here fixes the store columns: OrderNo 0, Hidden
    // 1, EmpNo 2, ItemsTotal 3.
    void SetUp() override {
        Module = std::make_unique<TComponent>();
        Table = new TkbmMemTable(Module.get());
        Table->SetName("OrderTable");
        // The source has more columns than the form shows.
        Table->FieldDefs().Add("OrderNo", ftFloat);
        Table->FieldDefs().Add("Hidden", ftString, 10);
        Table->FieldDefs().Add("EmpNo", ftInteger);
        Table->FieldDefs().Add("ItemsTotal", ftCurrency);
    }
    // Makes a field of class T and attaches it to the table under a column name. The order of
    // calls is the order of the table's fields. The module owns the result, so callers keep a
    // plain pointer and need not delete it.
    template <class T> T* Persistent(const char* Name) {
        auto* F = new T(Module.get()); // a form file's field: owned by the module
        F->SetFieldName(Name);
        F->SetParentComponent(Table);
        return F;
    }
    // Owns the table and the persistent fields, so its destruction ends them all, and Table below
    // is only a borrowed pointer.
    std::unique_ptr<TComponent> Module;
    TkbmMemTable* Table = nullptr;
};

TEST_F(PersistentFieldsTest, BoundByNameAndColumnsWithoutAFieldAreKept) {
    auto* Total = Persistent<TFloatField>("ItemsTotal"); // float over currency: same family
    auto* OrderNo = Persistent<TFloatField>("OrderNo");
    auto* EmpNo = Persistent<TIntegerField>("EmpNo");
    Table->Open();
    ASSERT_EQ(Table->FieldCount(), 3);
    EXPECT_EQ(Table->Fields(0), Total); // the fields' order, not the definitions'
    // The store is laid out from all four definitions, though only three have a field. A field
    // therefore needs its own store column number: Total is field 0 but column 3.
    EXPECT_EQ(Table->Store().ColumnCount(), 4u);
    EXPECT_EQ(OrderNo->StoreColumn(), 0);
    EXPECT_EQ(EmpNo->StoreColumn(), 2);
    EXPECT_EQ(Total->StoreColumn(), 3);
    EXPECT_EQ(Table->FindField("Hidden"), nullptr);
    AppendRow(Table, {{"OrderNo", "1001"}, {"EmpNo", "5"}, {"ItemsTotal", "4.5"}});
    // The hidden column keeps its value through an edit of the shown ones.
    const_cast<TRecordStore&>(Table->Store()).Set(0, 1, TValue{std::string("secret")});
    // The value just written sits in store row 0, column 1. Store rows count from 0, whereas
    // TextAt below counts records from 1, so both speak of the same record.
    Table->Edit();
    EmpNo->SetAsInteger(6);
    Table->Post();
    // Post must write back only what the fields cover. Building the row anew from the three fields
    // would lose this value.
    EXPECT_EQ(std::get<std::string>(Table->Store().Get(0, 1)), "secret");
    EXPECT_EQ(Table->TextAt(1, EmpNo), "6");
    Table->Close();
    EXPECT_EQ(Table->FieldCount(), 3); // persistent fields survive Close
}

TEST_F(PersistentFieldsTest, AFieldWithoutADefinitionIsRefusedAtOpen) {
    Persistent<TFloatField>("OrderNo");
    Persistent<TStringField>("Bogus");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Table->Open(); }),
              "OrderTable: Field 'Bogus' not found");
    // A refused Open leaves the table closed with both fields still attached, so a caller could
    // correct them and open again.
    EXPECT_FALSE(Table->Active());
    EXPECT_EQ(Table->FieldCount(), 2);
}

// The counterpart of the float field accepted over a currency column: a date and time field does
// not fit an integer column. The message is checked in pieces, for the table, the field and the
// reason, so its exact wording may change.
TEST_F(PersistentFieldsTest, AFieldOfAnIncompatibleTypeIsRefusedAtOpen) {
    Persistent<TDateTimeField>("EmpNo");
    std::string M = MessageOf<EDatabaseError>([&] { Table->Open(); });
    EXPECT_NE(M.find("OrderTable"), std::string::npos) << M;
    EXPECT_NE(M.find("'EmpNo'"), std::string::npos) << M;
    EXPECT_NE(M.find("Type mismatch"), std::string::npos) << M;
    EXPECT_FALSE(Table->Active());
}

TEST_F(PersistentFieldsTest, LookupAndCalculatedFieldsNeedNoDefinition) {
    // Emp is created but not opened here; opening Table has to open it, as checked below.
    auto* Emp = new TkbmMemTable(Module.get());
    Emp->FieldDefs().Add("EmpNo", ftInteger);
    Emp->FieldDefs().Add("FirstName", ftString, 15);
    Emp->CreateTable();
    Persistent<TIntegerField>("EmpNo");
    // Neither Employee nor Calc is among the table's definitions. A plain data field in that
    // position would be refused as not found.
    auto* Employee = Persistent<TStringField>("Employee");
    Employee->SetLookup(true);
    Employee->SetKeyFields("EmpNo");
    Employee->SetLookupDataSet(Emp);
    Employee->SetLookupKeyFields("EmpNo");
    Employee->SetLookupResultField("FirstName");
    Persistent<TFloatField>("Calc")->SetFieldKind(fkCalculated);
    Table->Open();
    EXPECT_TRUE(Emp->Active()); // opened for the lookup
    EXPECT_EQ(Table->FieldCount(), 3);
}

// Only the key field is given. The lookup dataset, its key and the result field are all absent,
// and this must surface at Open rather than at the first read.
TEST_F(PersistentFieldsTest, IncompleteLookupIsRefusedAtOpen) {
    Persistent<TIntegerField>("EmpNo");
    auto* Employee = Persistent<TStringField>("Employee");
    Employee->SetFieldKind(fkLookup);
    Employee->SetKeyFields("EmpNo");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Table->Open(); }),
              "OrderTable: Lookup information for field 'Employee' is incomplete");
    EXPECT_FALSE(Table->Active());
}

TEST_F(PersistentFieldsTest, DestroyingAnAttachedFieldClosesTheDataSet) {
    auto* OrderNo = Persistent<TFloatField>("OrderNo");
    Persistent<TIntegerField>("EmpNo");
    Table->Open();
    // The field is attached to an open table, so its destructor has to detach it and close the
    // table. Otherwise the table would keep a pointer to a deleted field. EmpNo stays as the one
    // remaining field.
    delete OrderNo;
    EXPECT_FALSE(Table->Active());
    EXPECT_EQ(Table->FieldCount(), 1);
}

TEST(DefaultFieldsTest, MadeAtOpenFromTheDefinitionsAndGoneAtClose) {
    TkbmMemTable T;
    T.FieldDefs().Add("A", ftInteger, 0, true);
    T.FieldDefs().Add("B", ftString, 8);
    T.Open();
    ASSERT_EQ(T.FieldCount(), 2);
    EXPECT_FALSE(T.HasPersistentFields());
    // Fields made by Open belong to the table itself, unlike persistent ones owned by a module,
    // and Close removes them.
    EXPECT_EQ(T.Fields(0)->Owner(), &T);
    EXPECT_TRUE(T.Fields(0)->Required());
    EXPECT_EQ(T.Fields(1)->Size(), 8);
    T.Close();
    EXPECT_EQ(T.FieldCount(), 0);
}

// --- lookups
// --------------------------------------------------------------------------------------

class LookupTest : public ::testing::Test {
protected:
    // Prepares one order for each outcome: key 5 has one match, key 7 has two, key 4 has none and
    // the last order has a null key.
    void SetUp() override {
        Emp.FieldDefs().Add("EmpNo", ftInteger);
        Emp.FieldDefs().Add("FirstName", ftString, 15);
        Emp.FieldDefs().Add("Dept", ftString, 4);
        Emp.CreateTable();
        Emp.Open();
        AppendRow(&Emp, {{"EmpNo", "5"}, {"FirstName", "Kim"}, {"Dept", "A"}});
        AppendRow(&Emp, {{"EmpNo", "7"}, {"FirstName", "Ann"}, {"Dept", "B"}});
        AppendRow(&Emp, {{"EmpNo", "9"}, {"FirstName", "Leo"}, {"Dept", "A"}});
        // Repeats key 7 on purpose. The first row with a key must answer, and this one takes over
        // only when that row is deleted.
        AppendRow(&Emp, {{"EmpNo", "7"}, {"FirstName", "Second Ann"}, {"Dept", "C"}});

        Orders.FieldDefs().Add("OrderNo", ftFloat);
        Orders.FieldDefs().Add("EmpNo", ftFloat); // a float key into an integer column
        Orders.FieldDefs().Add("Employee", ftString, 25);
        Orders.CreateTable();
        // CreateTable has already made the fields, so Employee can be turned into a lookup while
        // the table is still closed. Its key settings must be complete before Open.
        Employee = Orders.FieldByName("Employee");
        Employee->SetFieldKind(fkLookup);
        Employee->SetLookupDataSet(&Emp);
        Employee->SetKeyFields("EmpNo");
        Employee->SetLookupKeyFields("EmpNo");
        Employee->SetLookupResultField("FirstName");
        Orders.Open();
        AppendRow(&Orders, {{"OrderNo", "1"}, {"EmpNo", "5"}});
        AppendRow(&Orders, {{"OrderNo", "2"}, {"EmpNo", "7"}});
        AppendRow(&Orders, {{"OrderNo", "3"}, {"EmpNo", "4"}});
        AppendRow(&Orders, {{"OrderNo", "4"}});
        // Appending leaves the cursor on the last order, so the tests are put back on the first,
        // the one that resolves to Kim.
        Orders.First();
    }
    // Reads the lookup text of each order by record number, so that one comparison covers all
    // orders without moving the cursor.
    std::vector<std::string> Names() {
        std::vector<std::string> R;
        for (int I = 1; I <= Orders.RecordCount(); ++I) {
            R.push_back(Orders.TextAt(I, Employee));
        }
        return R;
    }
    // Declared before Orders and so destroyed after it: the lookup dataset outlives the table that
    // refers to it.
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
    // Asks the lookup dataset directly, without a lookup field. The integer 9, the float 9.0 and
    // the text "9" all find the same row, since keys are matched by value across types. An unknown
    // key gives a null value, not an error.
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{int64_t(9)}, "FirstName"),
              TValue{std::string("Leo")});
    EXPECT_TRUE(IsNullValue(Emp.LookupValue("EmpNo", TValue{int64_t(1)}, "FirstName")));
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{9.0}, "Dept"), TValue{std::string("A")});
    EXPECT_EQ(Emp.LookupValue("EmpNo", TValue{std::string("9")}, "FirstName"),
              TValue{std::string("Leo")});
}

// The key set to 9 is not posted yet, but both the field and the read by record number must
// already give Leo. Cancel brings back key 5 and with it Kim.
TEST_F(LookupTest, FollowsTheEditBufferOfTheKeyField) {
    Orders.Edit();
    Orders.FieldByName("EmpNo")->SetAsString("9");
    EXPECT_EQ(Employee->AsString(), "Leo");
    EXPECT_EQ(Orders.TextAt(1, Employee), "Leo");
    Orders.Cancel();
    EXPECT_EQ(Employee->AsString(), "Kim");
}

TEST_F(LookupTest, StaysRightWhenTheLookupDataSetChanges) {
    EXPECT_EQ(Names()[0], "Kim");
    Emp.First();
    Emp.Edit();
    Emp.FieldByName("FirstName")->SetAsString("Kimberly");
    EXPECT_EQ(Names()[0], "Kim"); // not yet posted
    Emp.Post();
    EXPECT_EQ(Names()[0], "Kimberly");
    AppendRow(&Emp, {{"EmpNo", "4"}, {"FirstName", "Newcomer"}});
    EXPECT_EQ(Names()[2], "Newcomer");
    // The cursor is still on the row just appended, so this edits Newcomer. With its key changed
    // from 4 to 44, the third order has no match again.
    Emp.Edit();
    Emp.FieldByName("EmpNo")->SetAsString("44"); // the key itself changes
    Emp.Post();
    EXPECT_EQ(Names()[2], "");
    // First and Next lead to the second row, Ann with key 7.
    Emp.First();
    Emp.Next();
    Emp.Delete(); // the first EmpNo 7: the second one answers now
    EXPECT_EQ(Names()[1], "Second Ann");
    Emp.Close();
    // A closed lookup dataset gives empty results for each order and raises no error.
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", "", ""}));
    Emp.Open();
    // Reopening starts with an empty table. Were the earlier row with key 5 still there, it would
    // come first and answer Kimberly.
    AppendRow(&Emp, {{"EmpNo", "5"}, {"FirstName", "Back"}});
    EXPECT_EQ(Names()[0], "Back");
}

TEST_F(LookupTest, AFilterOnTheLookupDataSetDoesNotHideResults) {
    // The filter leaves only Ann in view, yet key 5 must still find Kim: lookups search all rows
    // of the dataset, not the filtered selection.
    Emp.SetFilter("[Dept] = 'B'");
    Emp.SetFiltered(true);
    EXPECT_EQ(Names()[0], "Kim");
}

TEST_F(LookupTest, WritingTheLookupFieldIsRefusedAndNamesTheKeyField) {
    Orders.Edit();
    std::string M = MessageOf<EDatabaseError>([&] { Employee->SetAsString("Ann"); });
    EXPECT_NE(M.find("'Employee' is a lookup field"), std::string::npos) << M;
    EXPECT_NE(M.find("'EmpNo'"), std::string::npos) << M;
    // CanModify answers for the key field here, not for the lookup field's own value, which cannot
    // be written. Making EmpNo read-only therefore turns it false.
    EXPECT_TRUE(Employee->CanModify()); // a lookup combo box may set the key through it
    Orders.FieldByName("EmpNo")->SetReadOnly(true);
    EXPECT_FALSE(Employee->CanModify());
}

TEST_F(LookupTest, TheFilterLanguageRefusesLookupFields) {
    EXPECT_THROW(Orders.SetFilter("[Employee] = 'Ann'"), EFilterError);
    // A refused filter is not kept; the filter text stays as it was before the call.
    EXPECT_EQ(Orders.Filter(), "");
}

TEST_F(LookupTest, ALookupDataSetThatGoesIsForgotten) {
    TkbmMemTable Orders2;
    Orders2.FieldDefs().Add("EmpNo", ftInteger);
    Orders2.FieldDefs().Add("Name", ftString, 15);
    Orders2.CreateTable();
    // Held by a pointer so that it can be destroyed while Orders2 is still open and referring to
    // it.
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
    Orders2.Open();
    // Temp can take a row because opening Orders2 has opened it for the lookup.
    AppendRow(Temp.get(), {{"EmpNo", "1"}, {"FirstName", "One"}});
    AppendRow(&Orders2, {{"EmpNo", "1"}});
    EXPECT_EQ(Name->AsString(), "One");
    // Both the stored pointer and any result already looked up must go. Name then reads as null
    // instead of repeating "One".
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
    Lines.FieldDefs().Add("Size", ftSmallint);
    Lines.FieldDefs().Add("Price", ftFloat);
    Lines.CreateTable();
    TField* Price = Lines.FieldByName("Price");
    Price->SetFieldKind(fkLookup);
    Price->SetLookupDataSet(&Prices);
    // The two lists pair up by position: Part with Part, then Size with Size. The key types need
    // not be identical, as a smallint here meets an integer there.
    Price->SetKeyFields("Part;Size");
    Price->SetLookupKeyFields("Part;Size");
    Price->SetLookupResultField("Price");
    Lines.Open();
    AppendRow(&Lines, {{"Part", "bolt"}, {"Size", "6"}});
    AppendRow(&Lines, {{"Part", "nut"}, {"Size", "4"}});
    // Both "nut" and size 6 occur in Prices, but not in the same row, so there is no match.
    // Matching the key fields one by one would wrongly find a price.
    AppendRow(&Lines, {{"Part", "nut"}, {"Size", "6"}});
    EXPECT_EQ(Lines.TextAt(1, Price), "0.15");
    EXPECT_EQ(Lines.TextAt(2, Price), "0.05");
    EXPECT_EQ(Lines.TextAt(3, Price), "");
    EXPECT_DOUBLE_EQ(std::get<double>(Lines.ValueAt(1, Price)), 0.15);
}

// --- calculated fields
// ------------------------------------------------------------------------------

TEST(CalculatedFieldTest, OnCalcFieldsRunsForTheRecordBeingRead) {
    TkbmMemTable T;
    T.FieldDefs().Add("Qty", ftInteger);
    T.FieldDefs().Add("Price", ftFloat);
    T.FieldDefs().Add("Total", ftFloat);
    T.CreateTable();
    TField* Total = T.FieldByName("Total");
    Total->SetFieldKind(fkCalculated);
    int Runs = 0;
    // While the handler runs, D's fields stand for the record being calculated, which need not be
    // the one under the cursor. Only calculated fields may be written.
    T.SetOnCalcFields([&](TDataSet* D) {
        ++Runs;
        // With no quantity Total is left unset, and the third record must then show nothing. So a
        // calculated value must start as null for each record and not carry over from the one
        // before.
        if (!D->FieldByName("Qty")->IsNull()) {
            D->FieldByName("Total")->SetAsFloat(D->FieldByName("Qty")->AsFloat() *
                                                D->FieldByName("Price")->AsFloat());
        }
        EXPECT_THROW(D->FieldByName("Qty")->SetAsInteger(1), EDatabaseError); // data stays as read
    });
    T.Open();
    AppendRow(&T, {{"Qty", "2"}, {"Price", "1.5"}});
    AppendRow(&T, {{"Qty", "3"}, {"Price", "10"}});
    AppendRow(&T, {{"Price", "10"}});
    T.First();
    EXPECT_EQ(Total->AsString(), "3");
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_EQ(T.TextAt(3, Total), "");
    // Reading records 2 and 3 ran the handler for them but left the cursor on the first.
    EXPECT_EQ(T.RecNo(), 1);
    int Before = Runs;
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_LE(Runs - Before, 1); // one calculation serves repeated reads of one record
    T.Edit();
    T.FieldByName("Qty")->SetAsInteger(4);
    // The calculation uses the unposted quantity, 4 times 1.5, and Cancel returns it to 2 times
    // 1.5.
    EXPECT_EQ(Total->AsString(), "6");
    T.Cancel();
    EXPECT_EQ(Total->AsString(), "3");
    T.Edit();
    // The table is in edit state, so the refusal is due to the field: outside the handler a
    // calculated field cannot be set.
    EXPECT_THROW(Total->SetAsFloat(1), EDatabaseError);
    EXPECT_THROW(T.SetFilter("[Total] > 1"), EFilterError);
}

// --- controls and data sources
// --------------------------------------------------------------------

class CountingLink : public TDataLink {
public:
    // One entry for each notification, in order of arrival. Tests compare the whole list, so an
    // extra, missing or reordered call fails.
    std::vector<std::string> Heard;
    // Lets a test write to a field at the moment the dataset asks for pending input, as an edit
    // control would.
    std::function<void()> OnUpdate;

protected:
    void ActiveChanged() override { Heard.push_back("Active"); }
    void DataSetChanged() override { Heard.push_back("Changed"); }
    void DataSetScrolled(int D) override { Heard.push_back("Scrolled " + std::to_string(D)); }
    void RecordChanged(TField* F) override {
        // A null field means that the whole record changed, not one field of it.
        Heard.push_back(F ? "Field " + F->FieldName() : "Record");
    }
    void LayoutChanged() override { Heard.push_back("Layout"); }
    void EditingChanged() override { Heard.push_back("Editing"); }
    void UpdateData() override {
        Heard.push_back("UpdateData");
        if (OnUpdate) {
            OnUpdate();
        }
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        T.SetName("T");
        T.FieldDefs().Add("N", ftInteger);
        T.FieldDefs().Add("S", ftString, 10);
        T.CreateTable();
        T.Open();
        for (int I = 1; I <= 3; ++I) {
            // The temporary string lives until the end of the full statement, so the pointer stays
            // valid throughout the call.
            AppendRow(&T, {{"N", std::to_string(I).c_str()}});
        }
        T.First();
        Source.SetDataSet(&T);
        Link.SetDataSource(&Source);
        // Drops whatever connecting the link reported, so that each list holds only what the test
        // itself causes.
        Link.Heard.clear();
    }
    TkbmMemTable T;
    TDataSource Source;
    CountingLink Link;
};

TEST_F(ControlsTest, LinksHearScrollsFieldsStatesAndChanges) {
    T.Next();
    // From record 2 only one step is left, so the link hears the distance really moved, 1, and not
    // the 5 asked for.
    T.MoveBy(5);
    T.Edit();
    T.FieldByName("S")->SetAsString("x");
    // Post first asks for pending input, while the record can still be changed, then reports the
    // end of editing and last the changed data.
    T.Post();
    EXPECT_EQ(Link.Heard,
              (std::vector<std::string>{"Scrolled 1", "Scrolled 1", "Editing", "Record", "Field S",
                                        "UpdateData", "Editing", "Changed"}));
    Link.Heard.clear();
    T.FieldByName("S")->SetVisible(false);
    T.Close();
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Layout", "Active"}));
    EXPECT_EQ(Source.State(), dsInactive);
}

TEST_F(ControlsTest, EnableControlsReportsAStateOrActiveChangeThatHappenedMeanwhile) {
    T.DisableControls();
    T.Edit();
    T.FieldByName("S")->SetAsString("y");
    EXPECT_TRUE(Link.Heard.empty());
    T.EnableControls();
    // The changes are not replayed one by one. The new state is reported once, followed by a
    // single general change that also covers the field set meanwhile.
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Editing", "Changed"}));
    T.Cancel();
    Link.Heard.clear();
    T.DisableControls();
    T.Close();
    T.Open();
    T.EnableControls();
    // The table is active before and after, yet the close and reopen must still be reported, since
    // links may hold on to fields or rows of the earlier opening.
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Active", "Changed"}));
    Link.Heard.clear();
    T.EnableControls(); // unpaired: ignored
    EXPECT_TRUE(Link.Heard.empty());
}

TEST_F(ControlsTest, PendingTextIsCollectedEvenWhileControlsAreDisabled) {
    Link.OnUpdate = [&] { T.FieldByName("S")->SetAsString("typed"); };
    T.Edit();
    T.DisableControls();
    // Asking for pending input is not a display update, so disabled controls must not suppress it;
    // otherwise the typed text would be missing from the posted record.
    T.Post();
    T.EnableControls();
    EXPECT_EQ(T.FieldByName("S")->AsString(), "typed");
}

TEST_F(ControlsTest, ADataSourceThatGoesLetsItsLinksGo) {
    auto S2 = std::make_unique<TDataSource>();
    S2->SetDataSet(&T);
    TFieldDataLink FL;
    FL.SetFieldName("N");
    FL.SetDataSource(S2.get());
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    ASSERT_EQ(S2->Links().size(), 1u);
    S2.reset();
    EXPECT_EQ(FL.DataSource(), nullptr);
    EXPECT_EQ(FL.Field(), nullptr);
    T.Next(); // no dangling source is told
}

TEST_F(ControlsTest, ALinkMovesBetweenSources) {
    TDataSource Other;
    Other.SetDataSet(&T);
    // A link belongs to one source at a time, so joining Other must also remove it from Source. If
    // it stayed in both, the single scroll below would be heard twice.
    Link.SetDataSource(&Other);
    EXPECT_TRUE(Source.Links().empty());
    EXPECT_EQ(Other.Links().size(), 1u);
    Link.Heard.clear();
    T.Next();
    EXPECT_EQ(Link.Heard, std::vector<std::string>{"Scrolled 1"});
    Source.AddLink(&Link); // the other way in
    EXPECT_EQ(Link.DataSource(), &Source);
    EXPECT_TRUE(Other.Links().empty());
}

TEST_F(ControlsTest, FieldDataLinkFollowsItsFieldByName) {
    TFieldDataLink FL;
    std::vector<std::string> Shown;
    // Also runs when the link has no field, so the callback has to test for null before reading.
    FL.OnDataChange = [&] { Shown.push_back(FL.Field() ? FL.Field()->AsString() : "-"); };
    FL.SetDataSource(&Source);
    FL.SetFieldName("N");
    EXPECT_EQ(Shown.back(), "1");
    T.Next();
    EXPECT_EQ(Shown.back(), "2");
    // An unknown name leaves the link without a field and raises no error. Names are matched
    // without regard to case, as the next name shows.
    FL.SetFieldName("Missing");
    EXPECT_EQ(FL.Field(), nullptr);
    FL.SetFieldName("n");
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    T.Close();
    // The link must drop its field when the dataset closes and find it again by name on reopening,
    // because it may not be the same object.
    EXPECT_EQ(FL.Field(), nullptr);
    EXPECT_FALSE(FL.Edit());
    T.Open();
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    T.FieldByName("N")->SetReadOnly(true);
    // Edit returns false for a read-only field, and the dataset must not have been put into edit
    // state on the way.
    EXPECT_FALSE(FL.Edit());
    EXPECT_EQ(T.State(), dsBrowse);
    T.FieldByName("N")->SetReadOnly(false);
    EXPECT_TRUE(FL.Edit()); // empty after reopening: a new record
    EXPECT_EQ(T.State(), dsInsert);
    EXPECT_TRUE(FL.Editing());
}

TEST(DataSetLifetimeTest, ADataSetThatGoesLetsItsSourcesAndLookupsGo) {
    TDataSource Source;
    CountingLink Link;
    Link.SetDataSource(&Source);
    {
        // Lives in an inner scope so that it is destroyed while Source and Link still exist. Both
        // must be told, or they would keep a pointer to it.
        TkbmMemTable T;
        T.FieldDefs().Add("N", ftInteger);
        T.Open();
        Source.SetDataSet(&T);
        EXPECT_TRUE(Link.Active());
    }
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
}

// A table whose Open loads its rows straight into the store, as an engine loads a result.
class TBulkTable : public TkbmMemTable {
public:
    // Read when the table opens, so it has to be set before Open.
    size_t Rows = 0;
    // Changes the store behind the dataset's back, as a refresh from the source does.
    void RenumberFrom(int64_t Start) {
        TRecordStore& S = MutableStore();
        for (size_t I = 0; I < S.RowCount(); ++I) {
            S.SetInt(I, 0, Start + int64_t(I));
        }
        // Direct writes to the store do not pass through the dataset's editing calls, so it has to
        // be told; on this it selects its rows anew and lookups stop using old results.
        NotifyStoreChanged();
    }

protected:
    // Writes by position, numbers into column 0 and text into column 1. A test must therefore
    // define the integer column first and the text column second.
    void InternalOpen() override {
        TRecordStore& S = MutableStore();
        S.Reserve(Rows);
        for (size_t I = 0; I < Rows; ++I) {
            size_t R = S.AppendRow();
            S.SetInt(R, 0, int64_t(I));
            S.SetText(R, 1, I % 2 ? "odd" : "even");
        }
    }
};

TEST(LargeDataSetTest, RowsLoadedByTheSourceAreReadByNumberAndFiltered) {
    TBulkTable T;
    T.Rows = 200000;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    T.Open();
    ASSERT_EQ(T.RecordCount(), 200000);
    TField* N = T.FieldByName("N");
    // Records count from 1 and N from 0, so record 200000 holds 199999, and record 77777 holds
    // 77776, which is even.
    EXPECT_EQ(T.TextAt(200000, N), "199999");
    EXPECT_EQ(T.TextAt(77777, T.FieldByName("Parity")), "even");
    T.SetRecNo(150000);
    EXPECT_EQ(N->AsInteger(), 149999);
    T.SetFilter("[Parity] = 'ODD' AND [N] >= 100000");
    // The rows hold "odd" in lower case, so the filter matches them only with this option. It may
    // be set after the filter text.
    T.SetFilterOptions({foCaseInsensitive});
    T.SetFiltered(true);
    // The odd numbers from 100001 to 199999 make 50000 rows. The cursor goes to the first of them,
    // although the record it stood on, 149999, also passes the filter.
    EXPECT_EQ(T.RecordCount(), 50000);
    EXPECT_EQ(T.RecNo(), 1);
    EXPECT_EQ(T.TextAt(1, N), "100001");
    EXPECT_EQ(T.TextAt(50000, N), "199999");
    T.Last();
    EXPECT_EQ(N->AsInteger(), 199999);
    T.SetFiltered(false);
    EXPECT_EQ(T.RecordCount(), 200000);
}

TEST(LargeDataSetTest, AFilterSetBeforeOpenSelectsTheLoadedRows) {
    TBulkTable T;
    T.Rows = 10;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    // Accepted while the table is closed, with only the definitions to check the names against.
    // Open must then apply it to the loaded rows: 5 to 9 remain, with the cursor on 5.
    T.SetFilter("[N] >= 5");
    T.SetFiltered(true);
    T.Open();
    EXPECT_EQ(T.RecordCount(), 5);
    EXPECT_EQ(T.FieldByName("N")->AsString(), "5");
}

TEST(LargeDataSetTest, AStoreChangedBehindTheCursorReselectsAndRefreshesLookups) {
    TBulkTable T;
    T.Rows = 10;
    T.FieldDefs().Add("N", ftInteger);
    T.FieldDefs().Add("Parity", ftString, 8);
    T.Open();
    TkbmMemTable Orders;
    Orders.FieldDefs().Add("N", ftInteger);
    Orders.FieldDefs().Add("Parity", ftString, 8);
    Orders.CreateTable();
    TField* L = Orders.FieldByName("Parity");
    L->SetFieldKind(fkLookup);
    L->SetLookupDataSet(&T);
    L->SetKeyFields("N");
    L->SetLookupKeyFields("N");
    L->SetLookupResultField("Parity");
    Orders.Open();
    AppendRow(&Orders, {{"N", "13"}});
    // The numbers are still 0 to 9, so key 13 finds nothing. This miss must not be remembered once
    // the rows are renumbered.
    EXPECT_EQ(L->AsString(), "");
    T.SetFilter("[N] >= 15");
    T.SetFiltered(true);
    EXPECT_EQ(T.RecordCount(), 0);
    T.RenumberFrom(10); // 10..19: row 3 (N 13) is odd
    EXPECT_EQ(T.RecordCount(), 5);
    // The selection was empty before, so the cursor has to be placed on the first of the rows 15
    // to 19 that now pass.
    EXPECT_FALSE(T.Eof());
    EXPECT_EQ(T.FieldByName("N")->AsString(), "15");
    // Row 13 fails the filter on T, but the lookup still finds it.
    EXPECT_EQ(L->AsString(), "odd");
}
