// A dataset's fields: persistent fields bound by name (and refused when they do not fit),
// default fields made from the definitions, calculated fields.
#include "data_set_test_support.h"

// --- persistent fields ----------------------------------------------------------------------

class PersistentFieldsTest : public ::testing::Test {
  protected:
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
    // Makes a field before Open, so that the table finds it there when it binds fields to
    // definitions. The module owns it and SetParentComponent attaches it to Table; fields stand in
    // the table in the order of these calls.
    template <class T> T* Persistent(const char* Name) {
        auto* F = new T(Module.get()); // a form file's field: owned by the module
        F->SetFieldName(Name);
        F->SetParentComponent(Table);
        return F;
    }
    // Owner of the table and of the persistent fields, which is why the tests hold them by plain
    // pointer and do not delete them.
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
    EXPECT_EQ(Table->Store().ColumnCount(), 4u);
    // StoreColumn is the place among the definitions, counted from 0: OrderNo 0, Hidden 1, EmpNo
    // 2, ItemsTotal 3. It does not follow the order of the fields, where ItemsTotal comes first.
    EXPECT_EQ(OrderNo->StoreColumn(), 0);
    EXPECT_EQ(EmpNo->StoreColumn(), 2);
    EXPECT_EQ(Total->StoreColumn(), 3);
    EXPECT_EQ(Table->FindField("Hidden"), nullptr);
    AppendRow(Table, {{"OrderNo", "1001"}, {"EmpNo", "5"}, {"ItemsTotal", "4.5"}});
    // The hidden column keeps its value through an edit of the shown ones.
    const_cast<TRecordStore&>(Table->Store()).Set(0, 1, TValue{std::string("secret")});
    Table->Edit();
    EmpNo->SetAsInteger(6);
    Table->Post();
    EXPECT_EQ(std::get<std::string>(Table->Store().Get(0, 1)), "secret");
    // TextAt counts records from 1 while the store's Get and Set count rows from 0, so both calls
    // speak of the same record.
    EXPECT_EQ(Table->TextAt(1, EmpNo), "6");
    Table->Close();
    EXPECT_EQ(Table->FieldCount(), 3); // persistent fields survive Close
}

TEST_F(PersistentFieldsTest, AFieldWithoutADefinitionIsRefusedAtOpen) {
    Persistent<TFloatField>("OrderNo");
    Persistent<TStringField>("Bogus");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Table->Open(); }),
              "OrderTable: Field 'Bogus' not found");
    EXPECT_FALSE(Table->Active());
    // The refused Open leaves the table closed but takes no field away: Bogus is still attached
    // beside OrderNo.
    EXPECT_EQ(Table->FieldCount(), 2);
}

TEST_F(PersistentFieldsTest, AFieldOfAnIncompatibleTypeIsRefusedAtOpen) {
    // EmpNo is defined as ftInteger, and a date field is not of its family, unlike the float field
    // that is accepted over a currency column.
    Persistent<TDateTimeField>("EmpNo");
    std::string M = MessageOf<EDatabaseError>([&] { Table->Open(); });
    EXPECT_NE(M.find("OrderTable"), std::string::npos) << M;
    EXPECT_NE(M.find("'EmpNo'"), std::string::npos) << M;
    EXPECT_NE(M.find("Type mismatch"), std::string::npos) << M;
    EXPECT_FALSE(Table->Active());
}

TEST_F(PersistentFieldsTest, LookupAndCalculatedFieldsNeedNoDefinition) {
    auto* Emp = new TkbmMemTable(Module.get());
    Emp->FieldDefs().Add("EmpNo", ftInteger);
    Emp->FieldDefs().Add("FirstName", ftString, 15);
    // Created but left closed, so that opening Table has to open it.
    Emp->CreateTable();
    Persistent<TIntegerField>("EmpNo");
    auto* Employee = Persistent<TStringField>("Employee");
    // The kind must be set before Open: no definition is called Employee, and as a plain data
    // field it would be refused like Bogus above.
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

TEST_F(PersistentFieldsTest, IncompleteLookupIsRefusedAtOpen) {
    Persistent<TIntegerField>("EmpNo");
    auto* Employee = Persistent<TStringField>("Employee");
    Employee->SetFieldKind(fkLookup);
    // Only the key field is given; the lookup dataset, its key and the result field are left out,
    // and Open has to notice.
    Employee->SetKeyFields("EmpNo");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { Table->Open(); }),
              "OrderTable: Lookup information for field 'Employee' is incomplete");
    EXPECT_FALSE(Table->Active());
}

TEST_F(PersistentFieldsTest, DestroyingAnAttachedFieldClosesTheDataSet) {
    auto* OrderNo = Persistent<TFloatField>("OrderNo");
    Persistent<TIntegerField>("EmpNo");
    Table->Open();
    // The table is open and bound to this field, so it closes and drops the field from its list,
    // which leaves EmpNo alone.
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
    // Default fields belong to the table itself, whereas persistent ones belong to the module and
    // stay attached through Close.
    EXPECT_EQ(T.Fields(0)->Owner(), &T);
    EXPECT_TRUE(T.Fields(0)->Required());
    EXPECT_EQ(T.Fields(1)->Size(), 8);
    T.Close();
    EXPECT_EQ(T.FieldCount(), 0);
}

// --- calculated fields ---------------------------------------------------------------------

TEST(CalculatedFieldTest, OnCalcFieldsRunsForTheRecordBeingRead) {
    TkbmMemTable T;
    T.FieldDefs().Add("Qty", ftInteger);
    T.FieldDefs().Add("Price", ftFloat);
    T.FieldDefs().Add("Total", ftFloat);
    T.CreateTable();
    // CreateTable has already made the fields, so the kind can be changed before Open and before a
    // record is calculated.
    TField* Total = T.FieldByName("Total");
    Total->SetFieldKind(fkCalculated);
    int Runs = 0;
    T.SetOnCalcFields([&](TDataSet* D) {
        ++Runs;
        // The third row has no Qty. Total is then left unassigned and must read as empty, not as
        // the 30 of the row before.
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
    // Record 2 gives 3 * 10 = 30 while the cursor stands on record 1, where 2 * 1.5 = 3. Reading
    // by number must leave the cursor where it is, as RecNo confirms below.
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_EQ(T.TextAt(3, Total), "");
    EXPECT_EQ(T.RecNo(), 1);
    int Before = Runs;
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_EQ(T.TextAt(2, Total), "30");
    EXPECT_LE(Runs - Before, 1); // one calculation serves repeated reads of one record
    T.Edit();
    T.FieldByName("Qty")->SetAsInteger(4);
    // The calculation takes Qty from the edit buffer before any Post: 4 * 1.5 = 6. Cancel brings
    // Qty back to 2 and the total to 3.
    EXPECT_EQ(Total->AsString(), "6");
    T.Cancel();
    EXPECT_EQ(Total->AsString(), "3");
    T.Edit();
    // Even in edit state a calculated field takes values only from within OnCalcFields.
    EXPECT_THROW(Total->SetAsFloat(1), EDatabaseError);
    EXPECT_THROW(T.SetFilter("[Total] > 1"), EFilterError);
}
