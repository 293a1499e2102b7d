// The criteria table: a criteria field for every kind of target field (lookups and hidden
// fields mirrored), the filter built from them, and the guard that keeps it one row.
#include "criteria_mode_fixture.h"

namespace {

// A criteria field takes its target's type and size, except that ftAutoInc becomes ftInteger,
// which lets a value be typed into it. Blob and graphic fields get okNone but still carry the
// default " = " text.
TEST_F(CriteriaMode, CriterionKindFollowsTheFieldType) {
    struct TTypeCase {
        TFieldType Target;
        TFieldType Criteria;
        TQTOpKind Kind;
    };
    const TTypeCase Cases[] = {
        {ftString, ftString, okCompare},
        {ftSmallint, ftSmallint, okCompare},
        {ftInteger, ftInteger, okCompare},
        {ftWord, ftWord, okCompare},
        {ftBoolean, ftBoolean, okCompare},
        {ftFloat, ftFloat, okCompare},
        {ftCurrency, ftCurrency, okCompare},
        {ftBCD, ftBCD, okCompare},
        {ftDate, ftDate, okCompare},
        {ftTime, ftTime, okCompare},
        {ftDateTime, ftDateTime, okCompare},
        {ftBytes, ftBytes, okCompare},
        {ftAutoInc, ftInteger, okCompare},
        {ftMemo, ftMemo, okCompare},
        {ftBlob, ftBlob, okNone},
        {ftGraphic, ftGraphic, okNone},
    };
    std::vector<TFieldSpec> Specs;
    for (const TTypeCase& C : Cases) {
        // Only strings and bytes are given a length, 10; the other types pass 0. Building the name
        // from the type keeps the field names distinct, as the lookup by name below needs.
        Specs.push_back({std::string("F") + FieldTypeName(C.Target), C.Target,
                         uint16_t(C.Target == ftString || C.Target == ftBytes ? 10 : 0)});
    }
    TkbmMemTable* Target = MakeTable(&Owner, Specs, "AllTypes");
    // With no rows this just opens the table, which GetCriteria requires to be active.
    FillTable(Target, {});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Target);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    // Fields are compared by index, so this also relies on the criteria table keeping the target's
    // field order.
    for (size_t I = 0; I < std::size(Cases); ++I) {
        TField* F = Svr->FCriteriaTable->Fields(int(I));
        SCOPED_TRACE(F->FieldName());
        EXPECT_EQ(F->DataType(), Cases[I].Criteria);
        EXPECT_EQ(F->Size(), Target->Fields(int(I))->Size());
        EXPECT_EQ(Svr->Criterion(F->FieldName())->OpKind, Cases[I].Kind);
        EXPECT_EQ(Svr->Criterion(F->FieldName())->OpText, " = ");
    }
}

TEST_F(CriteriaMode, LookupAndHiddenFieldsAreMirrored) {
    // Hidden before GetCriteria, because the criteria fields are created, with their visibility,
    // on entering criteria mode.
    Book.Orders->FieldByName("Company")->SetVisible(false);
    ASSERT_TRUE(Svr->GetCriteria());
    TField* Lookup = Svr->FCriteriaTable->FieldByName("Employee");
    EXPECT_EQ(Lookup->FieldKind(), fkLookup);
    EXPECT_EQ(Lookup->LookupDataSet(), Book.Employees);
    EXPECT_EQ(Lookup->KeyFields(), "EmpNo");
    EXPECT_EQ(Lookup->LookupKeyFields(), "EmpNo");
    EXPECT_EQ(Lookup->LookupResultField(), "LastName");
    EXPECT_FALSE(Svr->FCriteriaTable->FieldByName("Company")->Visible());
    EXPECT_TRUE(Svr->FCriteriaTable->FieldByName("CustNo")->Visible());
    // The lookup works in the criteria row: choosing key 4 shows Young.
    Svr->FCriteriaTable->FieldByName("EmpNo")->SetAsString("4");
    EXPECT_EQ(Lookup->AsString(), "Young");
}

// Three conditions are joined with AND in field order, whatever order they were set in, and the
// blank Name adds none. Secret = 7 matches rows 1 and 3, while Id > 2 and Memo = z match row 3
// alone, so only "c" stays visible. Secret counts although it is hidden.
TEST_F(CriteriaMode, CriteriaOnLookupAutoIncMemoAndHiddenFieldsFilter) {
    TkbmMemTable* Target = MakeTable(
        &Owner,
        {{"Id", ftAutoInc}, {"Name", ftString, 10}, {"Memo", ftMemo}, {"Secret", ftInteger}},
        "Numbered");
    Target->FieldByName("Secret")->SetVisible(false);
    FillTable(Target, {{"1", "a", "x", "7"}, {"2", "b", "y", "8"}, {"3", "c", "z", "7"}});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Target);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->FCriteriaTable->FieldByName("Id")->SetAsString("2");
    // Replaces the default " = " for Id alone; Memo and Secret keep it.
    Svr->SetOperator("Id", " > ", okCompare);
    Svr->FCriteriaTable->FieldByName("Memo")->SetAsString("z");
    Svr->FCriteriaTable->FieldByName("Secret")->SetAsString("7");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Svr->FilterText(), "([Id] > '2') AND ([Memo] = 'z') AND ([Secret] = '7')");
    EXPECT_EQ(ColumnValues(Target, "Name"), std::vector<std::string>{"c"});
}

// A target without fields gives a criteria row without fields: nothing to build, so SetFilter
// ends criteria mode without a filter.
TEST_F(CriteriaMode, TargetWithoutFields) {
    TkbmMemTable* Empty = MakeTable(&Owner, {}, "NoFields");
    // MakeTable returns a closed table, which GetCriteria would refuse before it got as far as the
    // missing fields.
    Empty->Open();
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Empty);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
    EXPECT_FALSE(Svr->SetFilter());
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(Source->DataSet(), Empty);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

// Append, Insert and Delete are tried on the criteria table, as a grid or navigator bound to it
// could do. Adding a row must be undone with the typed values kept; deleting the row must leave a
// new blank one.
TEST_F(CriteriaMode, CriteriaTableKeepsExactlyOneRow) {
    ASSERT_TRUE(Svr->GetCriteria());
    TkbmMemTable* T = Svr->FCriteriaTable;
    T->FieldByName("CustNo")->SetAsString("1351");
    Svr->SetOperator("ShipVIA", " <> ", okCompare);

    T->Append();
    EXPECT_EQ(T->RecordCount(), 1);
    // The state is checked besides the count, because a row still being inserted may not be
    // counted yet.
    EXPECT_NE(T->State(), dsInsert);
    EXPECT_EQ(T->FieldByName("CustNo")->AsString(), "1351"); // the typed row was kept

    // Insert places its row before the current one where Append goes to the end, so the guard is
    // tried from both positions.
    T->Insert();
    EXPECT_EQ(T->RecordCount(), 1);
    EXPECT_NE(T->State(), dsInsert);

    // The row is replaced, not just emptied of its count: CustNo loses 1351 and the table rests in
    // dsBrowse. The operators belong to the criteria fields and not to the row, so the " <> " of
    // ShipVIA outlives the deletion.
    T->Delete();
    EXPECT_EQ(T->RecordCount(), 1);
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_TRUE(T->FieldByName("CustNo")->IsNull());
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " <> ");
    // The guard is still in place after a deletion.
    T->Append();
    // The replacement row is guarded like the first one, so the count stays at 1 here too.
    EXPECT_EQ(T->RecordCount(), 1);
}

} // namespace
