// The in-memory table as the criteria tool drives it: definitions in, fields out, one row,
// Tag left alone, lookup and calculated fields made while closed, the one-row guard, and the
// refusals on an open table.
#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Hears when a watched component goes.
class TWatch : public TComponent {
public:
    // Holds a pointer for each removal heard, in order of arrival. The pointers serve for
    // comparison only, since the components behind them are being destroyed.
    std::vector<TComponent*> Gone;
    void Watch(TComponent* C) { FreeNotification(C); }

protected:
    // The base class gets every notification first. Only opRemove is recorded, so an insertion
    // never shows up in Gone.
    void Notification(TComponent* C, TOperation Op) override {
        TComponent::Notification(C, Op);
        if (Op == opRemove) {
            Gone.push_back(C);
        }
    }
};

// One row serves both as input to FieldDefs and as the expected result when the created field is
// checked.
struct TDefCase {
    const char* Name;
    TFieldType Type;
    uint16_t Size;
};

static const std::vector<TDefCase> kDefs = {
    {"OrderNo", ftFloat, 0},   {"CustNo", ftFloat, 0}, {"SaleDate", ftDateTime, 0},
    {"EmpNo", ftInteger, 0},   {"PO", ftString, 15},   {"ItemsTotal", ftCurrency, 0},
    {"Paid", ftBoolean, 0},    {"Notes", ftMemo, 0},   {"Shipped", ftDate, 0},
    {"Employee", ftString, 25}};

class MemTableTest : public ::testing::Test {
protected:
    // The table is handed to Owner, which destroys it. The fixture keeps a plain pointer and must
    // not delete the table itself.
    void SetUp() override {
        Owner = std::make_unique<TComponent>();
        Table = new TkbmMemTable(Owner.get());
    }
    void Define() {
        // Cleared first, so that the table ends up with exactly the kDefs entries whatever was
        // defined before.
        Table->FieldDefs().Clear();
        for (const TDefCase& D : kDefs) {
            Table->FieldDefs().Add(D.Name, D.Type, D.Size, false);
        }
    }
    // The criteria row: built, opened, one empty row posted, then edited.
    void BuildCriteriaRow() {
        Define();
        Table->CreateTable();
        Table->Open();
        Table->Insert();
        Table->Post();
        // Post has left the row in browse state. Edit reopens that same row, so the tests start in
        // dsEdit with a record count of 1.
        Table->Edit();
    }
    // Resetting this destroys Table too, after which the Table pointer must not be used.
    std::unique_ptr<TComponent> Owner;
    TkbmMemTable* Table = nullptr;
};

TEST_F(MemTableTest, ConstructedClosedWithoutFields) {
    EXPECT_EQ(Table->Owner(), Owner.get());
    EXPECT_FALSE(Table->Active());
    EXPECT_EQ(Table->State(), dsInactive);
    EXPECT_EQ(Table->FieldCount(), 0);
    EXPECT_EQ(Table->FieldDefs().Count(), 0);
}

TEST_F(MemTableTest, CreateTableMakesOneFieldPerDefinitionInOrderAndStaysClosed) {
    Define();
    Table->CreateTable();
    EXPECT_FALSE(Table->Active());
    ASSERT_EQ(Table->FieldCount(), int(kDefs.size()));
    for (size_t I = 0; I < kDefs.size(); ++I) {
        TField* F = Table->Fields(int(I));
        EXPECT_EQ(F->FieldName(), kDefs[I].Name);
        EXPECT_EQ(F->DataType(), kDefs[I].Type) << kDefs[I].Name;
        EXPECT_EQ(F->Size(), kDefs[I].Size) << kDefs[I].Name;
        EXPECT_EQ(F->FieldKind(), fkData);
        EXPECT_EQ(F->DataSet(), Table);
        EXPECT_EQ(F->Index(), int(I));
        EXPECT_FALSE(F->Required());
        EXPECT_EQ(F->DisplayLabel(), kDefs[I].Name);
    }
    EXPECT_TRUE(Table->HasPersistentFields());
}

TEST_F(MemTableTest, CreateTableDiscardsTheExistingFields) {
    Define();
    Table->CreateTable();
    TWatch W;
    // After the second CreateTable this pointer no longer leads to a live field. Only its address
    // is compared.
    TField* Old = Table->FieldByName("PO");
    W.Watch(Old);
    Table->FieldDefs().Clear();
    Table->FieldDefs().Add("Only", ftInteger);
    Table->CreateTable();
    // Comparing the whole list also checks that the removal was heard once, not twice.
    EXPECT_EQ(W.Gone, std::vector<TComponent*>{Old});
    ASSERT_EQ(Table->FieldCount(), 1);
    EXPECT_EQ(Table->Fields(0)->FieldName(), "Only");
    EXPECT_EQ(Table->FindField("PO"), nullptr);
}

TEST_F(MemTableTest, CreatingOrDestroyingFieldsOfAnOpenTableIsRefused) {
    BuildCriteriaRow();
    // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
    // would have three different types and the braced list could not be deduced.
    for (auto Call :
         {+[](TkbmMemTable* T) { T->CreateTable(); }, +[](TkbmMemTable* T) { T->DestroyFields(); },
          +[](TkbmMemTable* T) { T->CreateFieldsFromDefs(); }}) {
        // Written out instead of EXPECT_THROW because the message text is checked as well as the
        // type.
        try {
            Call(Table);
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError& E) {
            EXPECT_STREQ(E.what(), "Cannot perform this operation on an open dataset");
        }
        // A refused call must leave the fields and the edit state as they were. The next round
        // relies on this, since it needs the table still open.
        EXPECT_EQ(Table->FieldCount(), int(kDefs.size()));
        EXPECT_EQ(Table->State(), dsEdit);
    }
    // With a name set, the same message starts with the name and a colon. The unnamed table above
    // gave the bare message.
    Table->SetName("CriteriaTable");
    try {
        Table->DestroyFields();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "CriteriaTable: Cannot perform this operation on an open dataset");
    }
    // A field cannot be moved onto or off an open table either.
    auto* Stray = new TIntegerField(Owner.get());
    // A refused attach must leave the field without a dataset, not half attached. Stray belongs to
    // Owner, so it is freed with the fixture.
    EXPECT_THROW(Stray->SetDataSet(Table), EDatabaseError);
    EXPECT_EQ(Stray->DataSet(), nullptr);
    EXPECT_THROW(Table->Fields(0)->SetDataSet(nullptr), EDatabaseError);
}

TEST_F(MemTableTest, OpenInsertPostEditLeavesOneEmptyRowInEdit) {
    BuildCriteriaRow();
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->RecordCount(), 1);
    // Record numbers start at 1, so the single row is number 1, and TextAt below uses the same
    // numbering.
    EXPECT_EQ(Table->RecNo(), 1);
    for (int I = 0; I < Table->FieldCount(); ++I) {
        EXPECT_TRUE(Table->Fields(I)->IsNull()) << Table->Fields(I)->FieldName();
        EXPECT_EQ(Table->Fields(I)->AsString(), "");
    }
    // In dsEdit a field reads what was typed into the row.
    Table->FieldByName("CustNo")->SetAsString("1351");
    Table->FieldByName("PO")->SetAsString("O'Brien");
    Table->FieldByName("SaleDate")->SetAsString("1988-07-01");
    Table->FieldByName("Paid")->SetAsString("true");
    EXPECT_EQ(Table->FieldByName("CustNo")->AsString(), "1351");
    EXPECT_EQ(Table->FieldByName("PO")->AsString(), "O'Brien");
    EXPECT_EQ(Table->FieldByName("SaleDate")->AsString(), "1988-07-01");
    // A boolean reads back in its own spelling: "true" goes in and "True" comes out. The texts
    // above come back unchanged.
    EXPECT_EQ(Table->FieldByName("Paid")->AsString(), "True");
    // Reading by row number sees the value typed into the row being edited, although nothing has
    // been posted since.
    EXPECT_EQ(Table->TextAt(1, Table->FieldByName("PO")), "O'Brien");
    EXPECT_EQ(Table->RecordCount(), 1);
}

TEST_F(MemTableTest, TagIsNeverTouched) {
    struct TRecord {
        int OpKind;
    };
    // Sized once and never grown afterwards. Growing the vector could move the records and leave
    // the addresses kept in the tags stale.
    std::vector<TRecord> Records(kDefs.size());
    Define();
    Table->CreateTable();
    for (int I = 0; I < Table->FieldCount(); ++I) {
        Table->Fields(I)->SetTag(reinterpret_cast<intptr_t>(&Records[I]));
    }
    Table->Open();
    Table->Insert();
    Table->Post();
    Table->Edit();
    // From here the row is changed, posted and deleted and the table closed, so the tags are
    // checked after each of these steps has had its chance to disturb them.
    Table->FieldByName("EmpNo")->SetAsInteger(4);
    Table->Post();
    Table->Delete();
    Table->Close();
    for (int I = 0; I < Table->FieldCount(); ++I) {
        EXPECT_EQ(Table->Fields(I)->Tag(), reinterpret_cast<intptr_t>(&Records[I]));
    }
    Table->DestroyFields(); // the records are not the table's: nothing frees them (ASan checks)
    EXPECT_EQ(Table->FieldCount(), 0);
}

TEST_F(MemTableTest, LookupAndCalculatedFieldsMadeWhileClosedWorkAfterOpen) {
    auto* Emp = new TkbmMemTable(Owner.get());
    Emp->FieldDefs().Add("EmpNo", ftInteger);
    Emp->FieldDefs().Add("FirstName", ftString, 15);
    Emp->CreateTable();
    Emp->Open();
    for (auto [No, Name] : {std::pair{4, "Bruce"}, {7, "Ann"}}) {
        Emp->Append();
        Emp->FieldByName("EmpNo")->SetAsInteger(No);
        Emp->FieldByName("FirstName")->SetAsString(Name);
        Emp->Post();
    }
    Emp->Close(); // the criteria table's Open opens it again; its rows come back below
    Define();
    Table->FieldDefs().Add("Twice", ftFloat);
    Table->CreateTable();
    TField* Employee = Table->FieldByName("Employee");
    // CreateTable made Employee an ordinary data field. The same field object is now turned into a
    // lookup: EmpNo of the current row is sought in Emp's EmpNo, and FirstName of the row found
    // becomes the value.
    Employee->SetFieldKind(fkLookup);
    Employee->SetLookupDataSet(Emp);
    Employee->SetKeyFields("EmpNo");
    Employee->SetLookupKeyFields("EmpNo");
    Employee->SetLookupResultField("FirstName");
    Employee->SetVisible(false);
    TField* Twice = Table->FieldByName("Twice");
    Twice->SetFieldKind(fkCalculated);
    // The handler leaves Twice alone while ItemsTotal is null, which is why Twice reads null until
    // a total is typed.
    Table->SetOnCalcFields([](TDataSet* D) {
        TField* Total = D->FieldByName("ItemsTotal");
        if (!Total->IsNull()) {
            D->FieldByName("Twice")->SetAsFloat(Total->AsFloat() * 2);
        }
    });
    Table->Open();
    EXPECT_TRUE(Emp->Active());
    // Closing Emp dropped the rows for 4 and 7. Only 7 is added again, so 7 is the one key that
    // can be found below.
    Emp->Append();
    Emp->FieldByName("EmpNo")->SetAsInteger(7);
    Emp->FieldByName("FirstName")->SetAsString("Ann");
    Emp->Post();
    Table->Insert();
    Table->Post();
    Table->Edit();
    EXPECT_EQ(Employee->FieldKind(), fkLookup);
    EXPECT_FALSE(Employee->Visible());
    EXPECT_TRUE(Employee->IsNull());
    // The lookup follows the typed key without a Post: 7 gives Ann, and 8 matches no row and gives
    // null.
    Table->FieldByName("EmpNo")->SetAsString("7");
    EXPECT_EQ(Employee->AsString(), "Ann");
    Table->FieldByName("EmpNo")->SetAsString("8");
    EXPECT_TRUE(Employee->IsNull());
    EXPECT_TRUE(Twice->IsNull());
    Table->FieldByName("ItemsTotal")->SetAsString("2.25");
    // ItemsTotal 2.25 doubled by the handler gives 4.5, again before any Post.
    EXPECT_EQ(Twice->AsString(), "4.5");
    EXPECT_THROW(Twice->SetAsString("1"), EDatabaseError);
    EXPECT_THROW(Employee->SetAsString("Ann"), EDatabaseError);
    // Neither holds a stored value, so the filter language refuses them.
    EXPECT_EQ(Employee->StoreColumn(), -1);
    EXPECT_EQ(Twice->StoreColumn(), -1);
}

TEST_F(MemTableTest, OneRowGuardKeepsExactlyOneRow) {
    BuildCriteriaRow();
    // Cancels any row as soon as it is inserted. It is kept in a variable because the delete
    // handler below has to take it off and put it back.
    std::function<void(TDataSet*)> Guard = [](TDataSet* D) {
        if (D->State() == dsEdit || D->State() == dsInsert) {
            D->Cancel();
        }
    };
    int Deletes = 0;
    Table->SetAfterInsert(Guard);
    Table->SetAfterDelete([&](TDataSet* D) {
        ++Deletes;
        // The guard must be off while the replacement row is made. Otherwise it would cancel the
        // insert at once and Post would have no new row to store. It is put back last.
        D->SetAfterInsert(nullptr);
        D->Insert();
        D->Post();
        D->SetAfterInsert(Guard);
    });
    Table->FieldByName("PO")->SetAsString("kept");
    Table->Insert(); // what a grid's Insert key does: the typed value is posted first
    // The pending edit was posted, then the new row was inserted and cancelled by the guard. That
    // leaves browse state and the one row holding "kept".
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(Table->FieldByName("PO")->AsString(), "kept");
    Table->Append(); // moving down past the last row
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 1);

    Table->Delete();
    EXPECT_EQ(Deletes, 1);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 1);
    // The row is not the old one but the empty replacement posted by the delete handler.
    EXPECT_TRUE(Table->FieldByName("PO")->IsNull());
    // Shows that the handler put the guard back. The Insert that follows then leaves the count at
    // 1 again.
    ASSERT_TRUE(Table->AfterInsert());
    Table->Insert();
    EXPECT_EQ(Table->RecordCount(), 1);
}

TEST_F(MemTableTest, FieldsSurviveCloseAndGoOnlyWithDestroyFields) {
    BuildCriteriaRow();
    std::vector<TField*> Before;
    for (int I = 0; I < Table->FieldCount(); ++I) {
        Before.push_back(Table->Fields(I));
    }
    TWatch W;
    W.Watch(Before[0]);
    Table->Close();
    EXPECT_FALSE(Table->Active());
    ASSERT_EQ(Table->FieldCount(), int(Before.size()));
    for (size_t I = 0; I < Before.size(); ++I) {
        // Pointers are compared, not names, so fields recreated under the same names would fail
        // here.
        EXPECT_EQ(Table->Fields(int(I)), Before[I]);
    }
    EXPECT_TRUE(W.Gone.empty());
    Table->Open(); // records live only while open
    EXPECT_EQ(Table->RecordCount(), 0);
    Table->Close();
    Table->DestroyFields();
    EXPECT_EQ(Table->FieldCount(), 0);
    // Only the first field was watched, so the list holds that one entry although all the fields
    // went.
    EXPECT_EQ(W.Gone, std::vector<TComponent*>{Before[0]});
    EXPECT_EQ(Table->FieldDefs().Count(), int(kDefs.size())); // the definitions stay
}

TEST_F(MemTableTest, DestroyedByItsOwnerWhileBoundToADataSource) {
    BuildCriteriaRow();
    TDataSource Source;
    Source.SetDataSet(Table);
    TFieldDataLink Link;
    Link.SetDataSource(&Source);
    Link.SetFieldName("PO");
    EXPECT_EQ(Link.Field(), Table->FieldByName("PO"));
    // Source and Link are still alive and bound at this point. Destroying the table has to clear
    // the pointers they hold, and Table itself is no longer usable.
    Owner.reset();
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_EQ(Link.Field(), nullptr);
}

TEST_F(MemTableTest, RequiredDefinitionMakesARequiredField) {
    Table->FieldDefs().Add("CustNo", ftFloat, 0, true);
    Table->CreateTable();
    EXPECT_TRUE(Table->FieldByName("CustNo")->Required());
    Table->Open();
    Table->Insert();
    // CustNo was never given a value, so Post refuses the row. The table stays in dsInsert, with
    // the insert still pending.
    EXPECT_THROW(Table->Post(), EDatabaseError);
    EXPECT_EQ(Table->State(), dsInsert);
}

TEST_F(MemTableTest, OpensWithFieldsGivenInCodeAndNoDefinitions) {
    auto* A = new TStringField(Owner.get());
    A->SetFieldName("Name");
    A->SetSize(10);
    A->SetDataSet(Table);
    auto* B = new TIntegerField(Owner.get());
    B->SetFieldName("Count");
    B->SetParentComponent(Table); // as a form file attaches a field
    Table->Open();
    EXPECT_EQ(Table->FieldCount(), 2);
    // No definitions were given, so opening made one for each of the two attached fields.
    EXPECT_EQ(Table->FieldDefs().Count(), 2);
    Table->Append();
    // The fields made in code are the table's own, so writing through A and B fills the row just
    // appended.
    A->SetAsString("x");
    B->SetAsInteger(3);
    Table->Post();
    EXPECT_EQ(Table->TextAt(1, B), "3");
}

// A form file stores Active before the fields it gives later; the table opens once the file
// has been read, with those fields, and not before.
TEST_F(MemTableTest, ActiveWhileLoadingWaitsForLoaded) {
    Table->BeginLoading();
    Table->SetActive(true);
    // The request to open is only remembered here. Loaded carries it out.
    EXPECT_FALSE(Table->Active());
    Table->FieldDefs().Add("EmpNo", ftInteger);
    auto* EmpNo = new TIntegerField(Owner.get());
    EmpNo->SetFieldName("EmpNo");
    EmpNo->SetDataSet(Table);
    Table->Loaded();
    ASSERT_TRUE(Table->Active());
    // The definition and the field share a name. The same pointer coming back shows that the given
    // field was used and no second one was made from the definition.
    EXPECT_EQ(Table->FieldByName("EmpNo"), EmpNo);

    // Outside loading the property acts at once, both ways; a stored False opens nothing.
    Table->SetActive(false);
    EXPECT_FALSE(Table->Active());
    Table->BeginLoading();
    Table->SetActive(false);
    Table->Loaded();
    EXPECT_FALSE(Table->Active());
}
