// TDBLookupComboBox in both of its modes and TDBRadioGroup: what they show, what a choice or
// a click writes, and how they follow a data source that is pointed at another dataset.
#include "db_controls.h"
#include "db_test_fixture.h"

#include <QComboBox>
#include <QWheelEvent>
#include <QRadioButton>

// Compares three views of one value after each step: what the control reports, what its Qt widget
// shows and what the field holds. Each fixture binds its controls to the orders in SetUp; a test
// then moves the cursor, changes a field or makes a choice, either through the control's own call
// or with real keys, clicks and wheel turns on the shown form. An accepted choice puts the record
// into edit state and writes the field without posting it. Tests that bind a control to a local
// dataset unbind it before that dataset goes out of scope.
class DbLookupTest : public DbFormTest {
  protected:
    TDBLookupComboBox* Customer = nullptr; // ListSource, KeyField, ListField
    TDBLookupComboBox* Employee = nullptr; // a lookup field as DataField

    void SetUp() override {
        DbFormTest::SetUp();
        Customer = Place<TDBLookupComboBox>(10, 10, 200, 21);
        Customer->SetDataSource(dsOrders);
        // The CustNo of the order is looked for in the KeyField of the list, and the ListField of
        // the match is shown. A choice goes the same way back: entry to key to this field.
        Customer->SetDataField("CustNo");
        Customer->SetListSource(dsCustomers);
        Customer->SetKeyField("CustNo");
        Customer->SetListField("Company");
        Employee = Place<TDBLookupComboBox>(10, 40, 200, 21);
        Employee->SetDataSource(dsOrders);
        // A lookup field already knows its list, its key and its result field, so no list source
        // is set. The value written goes to the key field EmpNo, not to this one.
        Employee->SetDataField("Employee");
    }

    QComboBox* Combo(TDBLookupComboBox* C) { return qobject_cast<QComboBox*>(C->Widget()); }
};

TEST_F(DbLookupTest, ListsTheListDataSetAndShowsTheValueOfTheCurrentKey) {
    EXPECT_EQ(Customer->ListItems(),
              (std::vector<std::string>{"Kauai Dive Shoppe", "Unisco", "Sight Diver"}));
    // The match is the third entry, so a search that walked the list dataset with its own cursor
    // would not leave it on record 1, as checked at the end.
    EXPECT_EQ(Customer->Text(), "Sight Diver"); // CustNo 1351
    EXPECT_EQ(Combo(Customer)->currentText(), "Sight Diver");
    EXPECT_EQ(Employee->ListItems(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(Employee->Text(), "Ann"); // EmpNo 5
    Orders->Next();
    EXPECT_EQ(Customer->Text(), "Kauai Dive Shoppe");
    EXPECT_EQ(Employee->Text(), "Bob");
    // Reading the list leaves the list dataset's cursor alone.
    EXPECT_EQ(Customers->RecNo(), 1);
}

TEST_F(DbLookupTest, ChoosingAnEntrySetsTheKeyField) {
    Customer->SelectListItem(1);
    EXPECT_EQ(Orders->State(), dsEdit);
    EXPECT_EQ(Orders->FieldByName("CustNo")->AsString(), "1231");
    EXPECT_EQ(Customer->Text(), "Unisco");

    Employee->SelectListItem(2);
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "9");
    EXPECT_EQ(Employee->Text(), "Cy");
    // Nobody wrote this field: it follows from EmpNo, which the choice set to 9.
    EXPECT_EQ(Orders->FieldByName("Employee")->AsString(), "Cy");
}

TEST_F(DbLookupTest, AChoiceWithTheKeyboardSetsTheKey) {
    ShowForm();
    Employee->SetFocus();
    QTest::keyClick(Combo(Employee), Qt::Key_Down); // Ann -> Bob
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "7");
    EXPECT_EQ(Employee->Text(), "Bob");
}

TEST_F(DbLookupTest, TheWheelChangesOnlyTheBoxThatHasTheFocus) {
    ShowForm();
    // Gives the focus to the other box, so that the first wheel turn meets one without it.
    Customer->SetFocus();
    // A wheel turn over a box the mouse only passes: the record is left as it was.
    auto Wheel = [](QWidget* W) {
        const QPointF At(W->width() / 2.0, W->height() / 2.0);
        // The delta of -120 is one notch of a usual wheel, turned downwards, which moves a combo
        // box one entry on.
        QWheelEvent E(At, W->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered straight to the widget, so neither the real mouse position nor the focus
        // decides who receives it; the box itself has to ignore the turn.
        QApplication::sendEvent(W, &E);
    };
    Wheel(Combo(Employee));
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "5");
    EXPECT_EQ(Employee->Text(), "Ann");
    // Over the focused box it moves the choice on, as the keys do.
    Employee->SetFocus();
    Wheel(Combo(Employee));
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "7");
}

TEST_F(DbLookupTest, FollowsTheKeyFieldWhenAnotherControlChangesIt) {
    Orders->Edit();
    Orders->FieldByName("EmpNo")->SetAsString("9");
    EXPECT_EQ(Employee->Text(), "Cy");
    // The keys are 5, 7 and 9. A key without an entry must clear the box, not leave the Cy of the
    // step before standing.
    Orders->FieldByName("EmpNo")->SetAsString("42");
    EXPECT_EQ(Employee->Text(), "");
    EXPECT_EQ(Employee->ListIndex(), -1);
    // A NULL key is treated like an unknown one: nothing is shown.
    Orders->FieldByName("CustNo")->Clear();
    EXPECT_EQ(Customer->Text(), "");
}

TEST_F(DbLookupTest, AReadOnlyRecordRefusesTheChoice) {
    Orders->ReadOnlyNow = true;
    Customer->SelectListItem(0);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("CustNo")->AsString(), "1351");
    // The refused choice must not stay visible; the box goes back to the customer of key 1351.
    EXPECT_EQ(Customer->Text(), "Sight Diver");
}

TEST_F(DbLookupTest, RebindsToADataSetThatCopiesTheLookupSettings) {
    // A one-row table with the same fields, its lookup field set up as the original's.
    TkbmMemTable Mirror;
    for (int I = 0; I < Orders->FieldCount(); ++I) {
        TField* F = Orders->Fields(I);
        Mirror.FieldDefs().Add(F->FieldName(), F->DataType(), F->Size());
    }
    // Creates the fields, Employee among them as plain data. It is turned into a lookup field
    // below, while the table is still closed.
    Mirror.CreateTable();
    TField* Source = Orders->FieldByName("Employee");
    TField* Copy = Mirror.FieldByName("Employee");
    Copy->SetFieldKind(fkLookup);
    Copy->SetLookupDataSet(Source->LookupDataSet());
    Copy->SetKeyFields(Source->KeyFields());
    Copy->SetLookupKeyFields(Source->LookupKeyFields());
    Copy->SetLookupResultField(Source->LookupResultField());
    Mirror.Open();
    // Insert and Post without a value give one stored row full of NULLs, which Edit then opens for
    // writing.
    Mirror.Insert();
    Mirror.Post();
    Mirror.Edit();

    dsOrders->SetDataSet(&Mirror);
    EXPECT_EQ(Employee->Field(), Copy);
    // The list is filled but EmpNo is NULL, so no entry is chosen.
    EXPECT_EQ(Employee->Text(), "");
    EXPECT_EQ(Employee->ListItems().size(), 3u);
    Employee->SelectListItem(1);
    EXPECT_EQ(Mirror.FieldByName("EmpNo")->AsString(), "7");
    Customer->SelectListItem(2);
    EXPECT_EQ(Mirror.FieldByName("CustNo")->AsString(), "1351");
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "5"); // the original is untouched

    // Takes the source off the local table before that is destroyed; the box shows the order's own
    // employee again.
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(Employee->Text(), "Ann");
}

TEST_F(DbLookupTest, TheListFollowsChangesOfTheListDataSet) {
    AddRow(*Customers, {{"CustNo", "9999"}, {"Company", "New Co"}});
    // No refresh is asked for: the added record reaches the list by way of its data source.
    EXPECT_EQ(Customer->ListItems().back(), "New Co");
    Orders->Edit();
    Orders->FieldByName("CustNo")->SetAsString("9999");
    EXPECT_EQ(Customer->Text(), "New Co");
}

// --- the radio group ----------------------------------------------------------------------------

class DbRadioGroupTest : public DbFormTest {
  protected:
    TDBRadioGroup* Group = nullptr;

    void SetUp() override {
        DbFormTest::SetUp();
        Group = Place<TDBRadioGroup>(10, 10, 169, 129);
        Group->SetCaption(" Shipped Via ");
        Group->SetDataSource(dsOrders);
        Group->SetDataField("ShipVIA");
        // No separate values are given, so a button's caption is also the value it is compared
        // with and writes.
        Group->SetItems({"UPS", "US Mail", "Fed Ex", "DHL", "Emery"});
    }

    // Relies on the buttons being found in the order of the items, so that an index here equals an
    // ItemIndex.
    QList<QRadioButton*> Buttons() const { return Group->Widget()->findChildren<QRadioButton*>(); }

    // Looks at the buttons themselves and not at ItemIndex, so a mark that differs from what the
    // group reports is noticed. Gives -1 when none is marked, and fails the test when a second one
    // is.
    int Checked() const {
        const auto B = Buttons();
        int Found = -1;
        for (qsizetype I = 0; I < B.size(); ++I) {
            if (B[I]->isChecked()) {
                EXPECT_EQ(Found, -1) << "two buttons marked";
                Found = int(I);
            }
        }
        return Found;
    }
};

TEST_F(DbRadioGroupTest, MarksTheButtonOfTheFieldsValueAndNoneWhenNothingMatches) {
    ASSERT_EQ(Buttons().size(), 5u);
    EXPECT_EQ(Buttons()[2]->text(), "Fed Ex");
    EXPECT_EQ(Group->ItemIndex(), 0); // UPS
    EXPECT_EQ(Checked(), 0);
    Orders->Next();
    EXPECT_EQ(Group->ItemIndex(), 3); // DHL
    EXPECT_EQ(Checked(), 3);
    Orders->Next();
    EXPECT_EQ(Group->ItemIndex(), -1); // "Walk" is none of them
    EXPECT_EQ(Checked(), -1);
    Orders->First();
    EXPECT_EQ(Checked(), 0);
}

TEST_F(DbRadioGroupTest, AClickWritesTheButtonsValueOrItsCaption) {
    struct TCase {
        std::vector<std::string> Values;
        int Click;
        const char* Written;
    };
    const TCase Cases[] = {
        {{}, 2, "Fed Ex"},                        // no values: the caption
        {{"U", "M", "F", "D", "E"}, 4, "E"},      // values
        {{"U", "M"}, 3, "DHL"},                   // fewer values than items
        {{"U", "", "F", "D", "E"}, 1, "US Mail"}, // an empty value: the caption
    };
    for (const TCase& C : Cases) {
        // Drops what the previous round wrote, so every click starts from the stored UPS.
        Orders->Cancel();
        Orders->First();
        Group->SetValues(C.Values);
        // The value at the clicked position is written if there is one that is not empty,
        // otherwise the caption. With U and M as values, item 3 lies past the end and writes DHL.
        Group->ClickItem(C.Click);
        EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), C.Written) << C.Click;
        // The mark is found again from the written value: E is the fifth value, so index 4.
        EXPECT_EQ(Group->ItemIndex(), C.Click);
    }
}

TEST_F(DbRadioGroupTest, AMouseClickSetsTheField) {
    Group->SetValues({"UPS", "US Mail", "Fed Ex", "DHL", "Emery"});
    ShowForm();
    QRadioButton* FedEx = Buttons()[2];
    // Six pixels from the left hits the round mark. The middle of a wide button may lie beyond its
    // text, where Qt takes no click.
    QTest::mouseClick(FedEx, Qt::LeftButton, Qt::NoModifier, QPoint(6, FedEx->height() / 2));
    EXPECT_EQ(Orders->State(), dsEdit);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "Fed Ex");
    EXPECT_EQ(Checked(), 2);
}

TEST_F(DbRadioGroupTest, AReadOnlyRecordKeepsItsMark) {
    Orders->ReadOnlyNow = true;
    Group->ClickItem(4);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS");
    EXPECT_EQ(Group->ItemIndex(), 0);
    // A button can be marked in Qt although the field refused the value, so the mark is checked
    // besides the index.
    EXPECT_EQ(Checked(), 0);
}

TEST_F(DbRadioGroupTest, ABlankCriteriaRowMarksNothingAndAClickSetsIt) {
    TkbmMemTable Row;
    Row.FieldDefs().Add("ShipVIA", ftString, 7);
    Row.CreateTable();
    Row.Open();
    // Stored blank and then opened with Edit, the row holds NULL, which matches no item.
    Row.Insert();
    Row.Post();
    Row.Edit();
    dsOrders->SetDataSet(&Row);
    EXPECT_EQ(Group->ItemIndex(), -1);
    EXPECT_EQ(Checked(), -1);
    Group->ClickItem(1);
    EXPECT_EQ(Row.FieldByName("ShipVIA")->AsString(), "US Mail");
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(Group->ItemIndex(), 0);
}

// Only an ordinary data field takes a click: a lookup field follows its key and a calculated
// field is computed, so neither is written, and the record is not even put into edit state.
TEST_F(DbRadioGroupTest, AClickOnAGroupOfALookupOrCalculatedFieldWritesNothing) {
    TkbmMemTable Calculated;
    Calculated.FieldDefs().Add("ShipVIA", ftString, 7);
    Calculated.FieldDefs().Add("Shown", ftString, 7);
    Calculated.CreateTable();
    // The kind is changed while the table is closed, and the handler is set before Open as well,
    // so the row added later is calculated from the start.
    Calculated.FieldByName("Shown")->SetFieldKind(fkCalculated);
    Calculated.SetOnCalcFields([](TDataSet* D) {
        D->FieldByName("Shown")->SetAsString(D->FieldByName("ShipVIA")->AsString());
    });
    Calculated.Open();
    AddRow(Calculated, {{"ShipVIA", "UPS"}});
    TDataSource CalculatedSource;
    CalculatedSource.SetDataSet(&Calculated);

    struct TCase {
        const char* Name;
        TDataSource* Source;
        TDataSet* Set;
        const char* Field;
        std::vector<std::string> Items;
        const char* Key; // the field whose value must stay
        const char* KeyValue;
    };
    const TCase Cases[] = {
        {"lookup", dsOrders, Orders, "Employee", {"Ann", "Bob", "Cy"}, "EmpNo", "5"},
        {"calculated", &CalculatedSource, &Calculated, "Shown", {"UPS", "DHL"}, "ShipVIA", "UPS"},
    };
    ShowForm();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Group->SetDataSource(C.Source);
        Group->SetDataField(C.Field);
        // In both cases the current value is the first item, so the group starts at index 0 and a
        // click on the second button would be a real change.
        Group->SetItems(C.Items);
        ASSERT_EQ(Group->ItemIndex(), 0);
        // Fetched anew in each round, after SetItems has changed the buttons.
        QRadioButton* Second = Buttons()[1];
        QTest::mouseClick(Second, Qt::LeftButton, Qt::NoModifier, QPoint(6, Second->height() / 2));
        EXPECT_EQ(C.Set->State(), dsBrowse);
        EXPECT_EQ(C.Set->FieldByName(C.Key)->AsString(), C.KeyValue);
        EXPECT_EQ(C.Set->FieldByName(C.Field)->AsString(), C.Items[0]);
        EXPECT_EQ(Group->ItemIndex(), 0);
        // Qt marks a clicked button by itself, so the group has to move the mark back to the first
        // one.
        EXPECT_EQ(Checked(), 0);
    }
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    // The last round left the group on a source that is local to this test, while the group lives
    // on with the form.
    Group->SetDataSource(nullptr);
}
