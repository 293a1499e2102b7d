// The data-aware controls read from a form file: each class and its stored properties, with
// references into another module, and the refusals of what a file may not say.
#include "db_controls.h"
#include "db_grid.h"
#include "db_test_fixture.h"
#include "form_reader.h"

#include <QHeaderView>
#include <QTableView>

// Reads a form description from text into the fixture's form and checks the components it creates,
// then feeds faulty descriptions to throwaway forms and checks the error raised. The descriptions
// name data sources as module and component, so the module must be set up before the text is read.
// Its sources point at the fixture's tables, so the expected texts come from the rows added there.
class DbRegistrationTest : public DbFormTest {
  protected:
    TDataModule* Module = nullptr;

    void SetUp() override {
        // The base goes first, because it creates the Orders and Customers tables that the
        // module's sources are given below.
        DbFormTest::SetUp();
        Module = new TDataModule(nullptr);
        // This name is the part before the dot in references such as dmTest.dsOrder.
        Module->SetName("dmTest");
        auto* Source = new TDataSource(Module);
        Source->SetName("dsOrder");
        Source->SetDataSet(Orders);
        auto* Custs = new TDataSource(Module);
        Custs->SetName("dsCustomer");
        Custs->SetDataSet(Customers);
    }

    void TearDown() override {
        DbFormTest::TearDown(); // the form's controls go before the module's data sources
        delete Module;
    }

    // Gives null both when no component has the name and when it is of another class, so callers
    // assert on the result before using it.
    template <class T> T* Find(const char* Name) {
        return dynamic_cast<T*>(Form->FindComponent(Name));
    }
};

// The two lookup combo boxes take different routes. The first names its own list source, key field
// and list field. The second names only the data field Employee, which the fixture defines as a
// lookup field, so the text has to come from that definition.
const char* const StoredForm = R"(object Form1: TForm
  Left = 98
  Top = 7
  Caption = 'Stored'
  object DBNavigator1: TDBNavigator
    Left = 56
    Top = 8
    Width = 240
    Height = 25
    DataSource = dmTest.dsOrder
    TabOrder = 0
  end
  object DBEdit1: TDBEdit
    Left = 88
    Top = 72
    Width = 64
    Height = 21
    DataField = 'OrderNo'
    DataSource = dmTest.dsOrder
    TabOrder = 1
  end
  object DBLookupComboBox1: TDBLookupComboBox
    Left = 160
    Top = 112
    Width = 209
    Height = 21
    DataField = 'CustNo'
    DataSource = dmTest.dsOrder
    KeyField = 'CustNo'
    ListField = 'Company'
    ListSource = dmTest.dsCustomer
    TabOrder = 2
  end
  object DBLookupComboBox2: TDBLookupComboBox
    Left = 232
    Top = 304
    Width = 164
    Height = 21
    DataField = 'Employee'
    DataSource = dmTest.dsOrder
    TabOrder = 3
  end
  object DBRadioGroup1: TDBRadioGroup
    Left = 224
    Top = 144
    Width = 169
    Height = 129
    Caption = ' Shipped Via '
    DataField = 'ShipVIA'
    DataSource = dmTest.dsOrder
    Items.Strings = (
      'UPS'
      'DHL')
    TabOrder = 4
    Values.Strings = (
      'UPS'
      'DHL')
  end
  object DBGrid1: TDBGrid
    Left = 16
    Top = 340
    Width = 521
    Height = 60
    DataSource = dmTest.dsOrder
    TabOrder = 5
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -16
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = [fsBold]
    Columns = <
      item
        FieldName = 'ShipVIA'
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'Employee'
        Visible = True
      end
      item
        FieldName = 'OrderNo'
        Visible = False
      end>
  end
end
)";

TEST_F(DbRegistrationTest, EveryControlIsReadWithItsStoredProperties) {
    ReadFormText(Form, StoredForm, "stored.dfm");

    auto* Nav = Find<TDBNavigator>("DBNavigator1");
    ASSERT_NE(Nav, nullptr);
    // The source must be the module's own component, not the fixture's dsOrders, although both
    // lead to the same table.
    EXPECT_EQ(Nav->DataSource(), Module->FindComponent("dsOrder"));
    EXPECT_EQ(Nav->Width(), 240);

    auto* Edit = Find<TDBEdit>("DBEdit1");
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(Edit->Text(), "1003");
    EXPECT_EQ(Edit->Left(), 88);
    EXPECT_EQ(Edit->Parent(), Form);

    auto* Customer = Find<TDBLookupComboBox>("DBLookupComboBox1");
    ASSERT_NE(Customer, nullptr);
    EXPECT_EQ(Customer->ListSource(), Module->FindComponent("dsCustomer"));
    EXPECT_EQ(Customer->KeyField(), "CustNo");
    EXPECT_EQ(Customer->ListField(), "Company");
    // Order 1003 has CustNo 1351, and the customer with that key is Sight Diver.
    EXPECT_EQ(Customer->Text(), "Sight Diver");
    auto* Employee = Find<TDBLookupComboBox>("DBLookupComboBox2");
    ASSERT_NE(Employee, nullptr);
    // Order 1003 has EmpNo 5, which the lookup field turns into Ann.
    EXPECT_EQ(Employee->Text(), "Ann");

    auto* Group = Find<TDBRadioGroup>("DBRadioGroup1");
    ASSERT_NE(Group, nullptr);
    // The blanks inside the quotes belong to the caption and must survive reading.
    EXPECT_EQ(Group->Caption(), " Shipped Via ");
    EXPECT_EQ(Group->Items(), (std::vector<std::string>{"UPS", "DHL"}));
    EXPECT_EQ(Group->Values(), (std::vector<std::string>{"UPS", "DHL"}));
    // ShipVIA is UPS in the current record, which is entry 0 of Values.
    EXPECT_EQ(Group->ItemIndex(), 0);

    auto* Grid = Find<TDBGrid>("DBGrid1");
    ASSERT_NE(Grid, nullptr);
    EXPECT_TRUE(Grid->HasStoredColumns());
    ASSERT_EQ(Grid->ColumnCount(), 3);
    EXPECT_EQ(Grid->Columns(0).FieldName(), "ShipVIA");
    EXPECT_EQ(Grid->Columns(1).Field(), Orders->FieldByName("Employee"));
    EXPECT_FALSE(Grid->Columns(2).Visible());
    auto* View = qobject_cast<QTableView*>(Grid->Widget());
    // All three stored columns count in the grid, but OrderNo has Visible = False, so the view's
    // model has two.
    EXPECT_EQ(View->model()->columnCount(), 2);
    EXPECT_EQ(Grid->TitleFont().Height, -16);
    EXPECT_TRUE(View->horizontalHeader()->font().bold());
    EXPECT_EQ(Grid->CellText(0, 1), "Ann");
}

TEST_F(DbRegistrationTest, WhatAFormFileMayNotSayIsRefusedWithItsLine) {
    struct TCase {
        const char* Text;
        const char* Expected; // part of the message
    };
    // Each text holds one thing to refuse: a property in a column item, an unknown font style, an
    // unknown colour name, and a single string where a list belongs.
    const TCase Cases[] = {
        {"object F: TForm\n  object G: TDBGrid\n    Columns = <\n      item\n        Width = 4\n   "
         "   end>\n  end\nend\n",
         "Width"},
        {"object F: TForm\n  object G: TDBGrid\n    TitleFont.Style = [fsHeavy]\n  end\nend\n",
         "fsHeavy"},
        {"object F: TForm\n  object G: TDBGrid\n    TitleFont.Color = clPlaid\n  end\nend\n",
         "clPlaid"},
        {"object F: TForm\n  object R: TDBRadioGroup\n    Items.Strings = 'UPS'\n  end\nend\n",
         "list"},
    };
    for (const TCase& C : Cases) {
        // A new form for each case keeps components read before the error out of the next one.
        TForm Fresh(nullptr);
        try {
            ReadFormText(&Fresh, C.Text, "bad.dfm");
            // This records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << C.Text;
        } catch (const EFormFileError& E) {
            const std::string Msg = E.what();
            EXPECT_NE(Msg.find(C.Expected), std::string::npos) << Msg;
            // With position 0, rfind can match only at the very start, so the message has to begin
            // with the file name given to ReadFormText.
            EXPECT_EQ(Msg.rfind("bad.dfm:", 0), 0u) << Msg; // where it was found
        }
    }
}
