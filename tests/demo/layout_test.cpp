// The stored layouts of the launcher, the data module and the three demonstrations, read from
// their real form files: every component in creation order with its class, name, place, size,
// caption, tab order and tab stop, and the bindings, fonts, colours and settings they store.
#include "demo_fixture.h"

#include "data_source.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_query.h"
#include "db_table.h"
#include "demo_support.h"
#include "field.h"
#include "sievora.h"
#include "std_controls.h"

#include <QFile>
#include <QWidget>

#include <typeinfo>

namespace {

using TStrings = std::vector<std::string>;

// One component as its form file stores it. Geometry of -1 is not checked (a label sizes itself
// to its text; a non-visual component has none); TabOrder -1 marks a control without one.
struct TStored {
    const char* Name;
    // A reference, since std::type_info cannot be copied. What typeid names lives until the
    // program ends, so a row may keep the reference. Such a member also means that a row cannot be
    // assigned to once built, while copying it into a vector still works.
    const std::type_info& Class;
    int Left = -1, Top = -1, Width = -1, Height = -1;
    // Compared for controls even when a row leaves it out, so an edit or grid row with "" states
    // that the control's caption is empty.
    const char* Caption = "";
    int TabOrder = -1;
    bool TabStop = true;
};

// The fixture base supplies Launcher, App and Module. The helpers mostly use EXPECT, which records
// a failure and goes on, so one run can report several differences, and their SCOPED_TRACE lines
// say which form or component a failure belongs to.
class Layout : public TDemoFixture {
  protected:
    // Owner's components against Expected, in creation order.
    void ExpectComponents(TComponent* Owner, const std::vector<TStored>& Expected) {
        // Must stay an ASSERT: the loop indexes Expected by the owner's count, so unequal counts
        // could read past its end. It returns from this helper alone, and the calling test goes on
        // with its later checks.
        ASSERT_EQ(Owner->ComponentCount(), int(Expected.size())) << Owner->Name();
        for (int I = 0; I < Owner->ComponentCount(); ++I) {
            TComponent* C = Owner->Components(I);
            const TStored& E = Expected[I];
            SCOPED_TRACE(Owner->Name() + "." + E.Name);
            EXPECT_EQ(C->Name(), E.Name) << "creation order";
            // typeid on the dereferenced pointer gives the object's actual class, so a derived
            // class does not pass for its base: a TBitBtn would fail a row that says TButton.
            // Comparing the names as strings lets a failure print both.
            EXPECT_EQ(std::string(typeid(*C).name()), std::string(E.Class.name()));
            auto* Control = dynamic_cast<TControl*>(C);
            // Tables, data sources and fields end here, checked by name and class. The geometry,
            // caption and tab values in their rows are defaults that are not read.
            if (!Control) {
                continue;
            }
            // Width alone chooses the case. A row such as {"Label1", ..., 88, 56, -1, -1} has no
            // width and falls to the branch below, which compares Left 88 and Top 56. A row with a
            // width needs all four numbers, since all four are then compared.
            if (E.Width >= 0) {
                EXPECT_EQ(Control->Left(), E.Left);
                EXPECT_EQ(Control->Top(), E.Top);
                EXPECT_EQ(Control->Width(), E.Width);
                EXPECT_EQ(Control->Height(), E.Height);
            } else if (E.Left >= 0) {
                EXPECT_EQ(Control->Left(), E.Left);
                EXPECT_EQ(Control->Top(), E.Top);
            }
            EXPECT_EQ(Control->Caption(), E.Caption);
            // Tab order and tab stop are read from windowed controls alone, so for another control
            // the row's -1 and true have no effect.
            if (auto* Win = dynamic_cast<TWinControl*>(C)) {
                EXPECT_EQ(Win->TabOrder(), E.TabOrder);
                EXPECT_EQ(Win->TabStop(), E.TabStop);
            }
        }
    }

    // The common settings of every form of the program.
    static void ExpectFormSettings(TCustomForm* Form, const std::string& Caption, int Left, int Top,
                                   int ClientWidth, int ClientHeight) {
        SCOPED_TRACE(Form->Name());
        EXPECT_EQ(Form->Caption(), Caption);
        // The caption is checked a second time on the Qt widget, to show that it reached the
        // window's title as well as the form's property.
        EXPECT_EQ(Form->Widget()->windowTitle().toStdString(), Caption);
        EXPECT_EQ(Form->BorderStyle(), bsDialog);
        EXPECT_EQ(Form->Left(), Left);
        EXPECT_EQ(Form->Top(), Top);
        EXPECT_EQ(Form->ClientWidth(), ClientWidth);
        EXPECT_EQ(Form->ClientHeight(), ClientHeight);
        EXPECT_EQ(Form->Color(), clBtnFace);
        // A default TFont serves as the expected value, so this check depends on the defaults of
        // TFont staying those that the message spells out.
        EXPECT_TRUE(Form->Font() == TFont()) << "MS Sans Serif, -11, no style, clWindowText";
    }

    // Green caption, white bold 16-pixel font of its own.
    static void ExpectHeading(TLabel* Label) {
        SCOPED_TRACE(Label->Name());
        EXPECT_EQ(Label->Color(), clGreen);
        // With the parent flags off, the green and the font are the label's own and not taken from
        // the form, whose colour is clBtnFace and whose font is the default one.
        EXPECT_FALSE(Label->ParentColor());
        EXPECT_FALSE(Label->ParentFont());
        TFont Font;
        Font.Height = -16;
        // Style is a set of bits, one for each style, so the mask has just the fsBold bit. The
        // fonts are compared whole: a further style bit, or another setting that differs from the
        // default, fails the check too.
        Font.Style = uint8_t(1u << fsBold);
        Font.Color = clWhite;
        EXPECT_TRUE(Label->Font() == Font);
    }

    // A criteria tool as all three demonstrations store it.
    static void ExpectTool(TSievora* Tool, TDataSource* Source) {
        SCOPED_TRACE(Tool->Name());
        EXPECT_EQ(Tool->DataSource(), Source);
        // Holds for the demonstrations with a DBGrid1 as well: their tools are tied to the data
        // source and name no grid.
        EXPECT_EQ(Tool->Grid(), nullptr);
        EXPECT_TRUE(Tool->AsteriskAsWildCard());
        EXPECT_FALSE(Tool->CaseSensitive());
        EXPECT_EQ(Tool->MatchMode(), mmMatchAll);
        // 511 is 2^9 - 1: the nine lowest bits are set and no higher one, so a set with one
        // operator missing or one more added fails.
        EXPECT_EQ(Tool->VisibleRelOps().Bits(), 511);
        // True of a form just created. Call this helper before a test starts criteria mode, or the
        // state will differ.
        EXPECT_EQ(Tool->State(), qsInactive);
    }

    // The form file's own text, to read what a property does not give back as stored.
    static std::string FormFileText(const std::string& Name) {
        QFile File(QString::fromStdString(DemoFormFile(Name)));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string. If the file does not open, the text comes back empty and
        // the searches made by the callers fail in their turn.
        EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
        return File.readAll().toStdString();
    }
};

TEST_F(Layout, TheLauncherHasItsThreeButtonsAndAStoredCloseKind) {
    ExpectFormSettings(Launcher, "Sievora Demos", 4, 2, 221, 551);
    EXPECT_EQ(App->MainForm(), Launcher);
    // The launcher has no destroy handler, while the three demonstration forms are each checked to
    // have one.
    EXPECT_EQ(Launcher->OnDestroy, nullptr);
    ExpectComponents(Launcher, {
                                   {"Button1", typeid(TButton), 22, 24, 161, 41, "Demo - 1", 0},
                                   {"Button2", typeid(TButton), 22, 96, 161, 41, "Demo - 2", 1},
                                   {"Button3", typeid(TButton), 22, 160, 161, 41, "Demo - 3", 2},
                                   {"BitBtn1", typeid(TBitBtn), 24, 224, 153, 49, "&Close", 3},
                               });
    EXPECT_EQ(Launcher->BitBtn1->Kind(), bkClose);
    EXPECT_FALSE(Launcher->BitBtn1->Default());
    EXPECT_FALSE(Launcher->BitBtn1->Cancel());
    EXPECT_EQ(Launcher->BitBtn1->ModalResult(), mrNone);
    const std::string Text = FormFileText("Unit5.dfm");
    const size_t Block = Text.find("object BitBtn1");
    // Needed before the substr below, which throws when its start is npos.
    ASSERT_NE(Block, std::string::npos);
    // The search is cut to the text from "object BitBtn1" to the next "end", so that captions
    // stored for the other buttons do not count. ExpectComponents above has already seen "&Close"
    // on the live button, so the two checks together show that the text comes from the kind.
    EXPECT_EQ(Text.substr(Block, Text.find("end", Block) - Block).find("Caption"),
              std::string::npos)
        << "the close kind supplies the caption; none is stored";
}

TEST_F(Layout, TheDataModuleHoldsItsDatasetsAndTheTwelveOrderFields) {
    ExpectComponents(Module, {
                                 {"CustTable", typeid(TTable)},
                                 {"dsCustomer", typeid(TDataSource)},
                                 {"OrderTable", typeid(TTable)},
                                 {"OrderTableOrderNo", typeid(TFloatField)},
                                 {"OrderTableCustNo", typeid(TFloatField)},
                                 {"OrderTableSaleDate", typeid(TDateTimeField)},
                                 {"OrderTableShipDate", typeid(TDateTimeField)},
                                 {"OrderTableEmpNo", typeid(TIntegerField)},
                                 {"OrderTablePO", typeid(TStringField)},
                                 {"OrderTableTerms", typeid(TStringField)},
                                 {"OrderTablePaymentMethod", typeid(TStringField)},
                                 {"OrderTableItemsTotal", typeid(TCurrencyField)},
                                 {"OrderTableTaxRate", typeid(TFloatField)},
                                 {"OrderTableShipVIA", typeid(TStringField)},
                                 {"OrderTableEmployee", typeid(TStringField)},
                                 {"dsOrder", typeid(TDataSource)},
                                 {"EmpTable", typeid(TTable)},
                                 {"dsEmp", typeid(TDataSource)},
                                 {"OrderQry", typeid(TQuery)},
                                 {"dsOrderQry", typeid(TDataSource)},
                             });
    struct TTableCase {
        TTable* Table;
        const char* Name;
    };
    for (const TTableCase& T :
         {TTableCase{Module->CustTable, "customer.db"}, TTableCase{Module->OrderTable, "orders.db"},
          TTableCase{Module->EmpTable, "employee.db"}}) {
        SCOPED_TRACE(T.Name);
        EXPECT_EQ(T.Table->DatabaseName(), "DBDEMOS");
        EXPECT_EQ(T.Table->TableName(), T.Name);
        // The tables are expected to be open already, with no filter left on them, before any
        // demonstration form exists in this test.
        EXPECT_TRUE(T.Table->Active());
        EXPECT_EQ(T.Table->Filter(), "");
        EXPECT_FALSE(T.Table->Filtered());
    }
    EXPECT_EQ(Module->dsCustomer->DataSet(), Module->CustTable);
    EXPECT_EQ(Module->dsOrder->DataSet(), Module->OrderTable);
    EXPECT_EQ(Module->dsEmp->DataSet(), Module->EmpTable);
    EXPECT_EQ(Module->dsOrderQry->DataSet(), Module->OrderQry);

    struct TFieldCase {
        const char* FieldName;
        // 0 means that the size is not compared; it does not claim that the field's size is zero.
        int Size;
        bool Required;
    };
    const std::vector<TFieldCase> Fields = {
        {"OrderNo", 0, false},  {"CustNo", 0, true},         {"SaleDate", 0, false},
        {"ShipDate", 0, false}, {"EmpNo", 0, true},          {"PO", 15, false},
        {"Terms", 6, false},    {"PaymentMethod", 7, false}, {"ItemsTotal", 0, false},
        {"TaxRate", 0, false},  {"ShipVIA", 7, false},       {"Employee", 25, false},
    };
    // Guards the loop below, which indexes by the expected list, and shows that the table has no
    // fields beyond the twelve listed.
    ASSERT_EQ(Module->OrderTable->FieldCount(), int(Fields.size())) << "persistent fields only";
    for (int I = 0; I < int(Fields.size()); ++I) {
        TField* Field = Module->OrderTable->Fields(I);
        SCOPED_TRACE(Fields[I].FieldName);
        // The table's fields must be the very objects the module owns, in the same order. Three
        // components come before them (CustTable, dsCustomer, OrderTable), so field 0 is component
        // 3 and field 11, Employee, is component 14. Adding a component ahead of the fields shifts
        // this offset.
        EXPECT_EQ(Field, Module->Components(3 + I));
        EXPECT_EQ(Field->FieldName(), Fields[I].FieldName);
        EXPECT_EQ(Field->DisplayLabel(), Fields[I].FieldName);
        EXPECT_EQ(Field->Required(), Fields[I].Required);
        if (Fields[I].Size > 0) {
            EXPECT_EQ(Field->Size(), Fields[I].Size);
        }
        // Index 11 is Employee, the one lookup field; the other eleven hold data of the table
        // itself.
        EXPECT_EQ(Field->FieldKind(), I == 11 ? fkLookup : fkData);
    }
    TField* Employee = Module->OrderTableEmployee;
    // The lookup takes the order's EmpNo, finds the row of EmpTable with the same EmpNo and gives
    // its FirstName.
    EXPECT_EQ(Employee->KeyFields(), "EmpNo");
    EXPECT_EQ(Employee->LookupDataSet(), Module->EmpTable);
    EXPECT_EQ(Employee->LookupKeyFields(), "EmpNo");
    EXPECT_EQ(Employee->LookupResultField(), "FirstName");

    EXPECT_EQ(Module->OrderQry->DatabaseName(), "DBDEMOS");
    EXPECT_TRUE(Module->OrderQry->Active());
    // Compared line by line with spaces included, such as the three before INNER and the two after
    // the closing bracket. The first two literals have no comma between them and join into one
    // string, so the list has four lines, not five.
    EXPECT_EQ(
        Module->OrderQry->SQL().Items(),
        (TStrings{
            "SELECT Orders.OrderNo, Orders.CustNo, Orders.SaleDate, Orders.EmpNo, Employee.EmpNo, "
            "Employee.LastName, Employee.FirstName",
            "FROM \"orders.db\" Orders", "   INNER JOIN \"employee.db\" Employee",
            "   ON  (Orders.EmpNo = Employee.EmpNo)  "}));
}

TEST_F(Layout, Demo1StoresItsTwentySixComponents) {
    // A local form, destroyed when the test ends. The checks follow its construction directly, so
    // they see the state that loading left, before any click or typing.
    TForm1 F(Launcher);
    ExpectFormSettings(&F, "Sievora  Demo", 98, 7, 549, 518);
    EXPECT_TRUE(bool(F.OnDestroy));
    // The order of the rows is creation order, which need not be tab order: the tab orders run
    // from 0 to 14 over the windowed controls and skip the labels. Spaces count in captions, as in
    // " Comments ".
    ExpectComponents(
        &F, {
                {"Label1", typeid(TLabel), 88, 56, -1, -1, "OrderNo"},
                {"Label2", typeid(TLabel), 88, 96, -1, -1, "CustNo"},
                {"Label3", typeid(TLabel), 88, 136, -1, -1, "SaleDate"},
                {"Label4", typeid(TLabel), 88, 176, -1, -1, "ShipDate"},
                {"Label5", typeid(TLabel), 88, 216, -1, -1, "EmpNo"},
                {"Label6", typeid(TLabel), 88, 256, -1, -1, "Terms"},
                {"Label7", typeid(TLabel), 88, 296, -1, -1, "PaymentMethod"},
                {"Label8", typeid(TLabel), 160, 96, -1, -1, "Customer"},
                {"Label9", typeid(TLabel), 232, 288, -1, -1, "Employee"},
                {"Label10", typeid(TLabel), 59, 352, -1, -1, " Comments "},
                {"DBNavigator1", typeid(TDBNavigator), 56, 8, 240, 25, "", 0, false},
                {"DBEdit1", typeid(TDBEdit), 88, 72, 64, 21, "", 1},
                {"DBEdit2", typeid(TDBEdit), 88, 112, 64, 21, "", 2},
                {"DBEdit3", typeid(TDBEdit), 88, 152, 112, 21, "", 3},
                {"DBEdit4", typeid(TDBEdit), 88, 192, 112, 21, "", 4},
                {"DBEdit5", typeid(TDBEdit), 88, 232, 64, 21, "", 5},
                {"DBEdit6", typeid(TDBEdit), 88, 272, 97, 21, "", 6},
                {"DBEdit7", typeid(TDBEdit), 88, 312, 46, 21, "", 7},
                {"DBLookupComboBox1", typeid(TDBLookupComboBox), 160, 112, 209, 21, "", 8},
                {"GetButt", typeid(TButton), 416, 16, 75, 25, "Get Criteria", 9, false},
                {"SetButt", typeid(TButton), 416, 72, 75, 25, "Execute", 10, false},
                {"ClearButt", typeid(TButton), 416, 128, 75, 25, "Clear", 11, false},
                {"Memo1", typeid(TMemo), 56, 376, 409, 121, "", 12},
                {"DBRadioGroup1", typeid(TDBRadioGroup), 224, 144, 169, 129, " Shipped Via ", 13},
                {"DBLookupComboBox2", typeid(TDBLookupComboBox), 232, 304, 164, 21, "", 14},
                {"Svr", typeid(TSievora)},
            });
    // Three parallel arrays, matched by index: at I = 5, Label6 must focus DBEdit6, and DBEdit6
    // must show Terms. Keep their order the same when one changes.
    TLabel* Labels[] = {F.Label1, F.Label2, F.Label3, F.Label4, F.Label5, F.Label6, F.Label7};
    TDBEdit* Edits[] = {F.DBEdit1, F.DBEdit2, F.DBEdit3, F.DBEdit4,
                        F.DBEdit5, F.DBEdit6, F.DBEdit7};
    const char* EditFields[] = {"OrderNo", "CustNo", "SaleDate",     "ShipDate",
                                "EmpNo",   "Terms",  "PaymentMethod"};
    for (int I = 0; I < 7; ++I) {
        SCOPED_TRACE(Edits[I]->Name());
        EXPECT_EQ(Labels[I]->FocusControl(), Edits[I]);
        EXPECT_EQ(Edits[I]->DataSource(), Module->dsOrder);
        EXPECT_EQ(Edits[I]->DataField(), EditFields[I]);
    }
    EXPECT_EQ(F.Label8->FocusControl(), nullptr);
    EXPECT_EQ(F.Label9->FocusControl(), F.DBLookupComboBox2);
    ExpectHeading(F.Label10);
    EXPECT_EQ(F.DBNavigator1->DataSource(), Module->dsOrder);

    // This box names its list itself: it shows Company from the customers and works on the order's
    // CustNo, the same field as DBEdit2.
    EXPECT_EQ(F.DBLookupComboBox1->DataSource(), Module->dsOrder);
    EXPECT_EQ(F.DBLookupComboBox1->DataField(), "CustNo");
    EXPECT_EQ(F.DBLookupComboBox1->ListSource(), Module->dsCustomer);
    EXPECT_EQ(F.DBLookupComboBox1->KeyField(), "CustNo");
    EXPECT_EQ(F.DBLookupComboBox1->ListField(), "Company");
    EXPECT_EQ(F.DBLookupComboBox2->DataSource(), Module->dsOrder);
    // Bound to the lookup field, whose own settings, checked in the data module's test, lead to
    // EmpTable. That is why the list source, key field and list field stay empty here.
    EXPECT_EQ(F.DBLookupComboBox2->DataField(), "Employee");
    EXPECT_EQ(F.DBLookupComboBox2->ListSource(), nullptr) << "the lookup field supplies the list";
    EXPECT_EQ(F.DBLookupComboBox2->KeyField(), "");
    EXPECT_EQ(F.DBLookupComboBox2->ListField(), "");

    TFont MemoFont;
    MemoFont.Height = -13;
    EXPECT_TRUE(F.Memo1->Font() == MemoFont);
    EXPECT_FALSE(F.Memo1->ParentFont());

    EXPECT_EQ(F.DBRadioGroup1->DataSource(), Module->dsOrder);
    EXPECT_EQ(F.DBRadioGroup1->DataField(), "ShipVIA");
    EXPECT_EQ(F.DBRadioGroup1->Items(), (TStrings{"UPS", "US Mail", "Fed Ex", "DHL", "Emery"}));
    // Items are the texts shown and Values what the field holds, paired by position. The longest,
    // "US Mail", has 7 characters, which just fits the size of 7 expected for ShipVIA.
    EXPECT_EQ(F.DBRadioGroup1->Values(), (TStrings{"UPS", "US Mail", "Fed Ex", "DHL", "Emery"}));

    ExpectTool(F.Svr, Module->dsOrder);
    EXPECT_NE(FormFileText("Unit1.dfm").find("Version = '1.0, Updated on 26Sep2000'"),
              std::string::npos);
}

TEST_F(Layout, Demo2StoresItsGridColumnsListBoxAndHeadings) {
    TForm3 F(Launcher);
    ExpectFormSettings(&F, "TSievora Demo with a DBGrid", 107, 6, 551, 550);
    EXPECT_TRUE(bool(F.OnDestroy));
    ExpectComponents(&F, {
                             {"Label1", typeid(TLabel), 18, 409, -1, -1, "Criteria Selected"},
                             {"Label2", typeid(TLabel), 288, 409, -1, -1, "Comments"},
                             {"DBGrid1", typeid(TDBGrid), 16, 72, 521, 313, "", 0},
                             {"DBNavigator1", typeid(TDBNavigator), 48, 8, 240, 25, "", 1, false},
                             {"GetButt", typeid(TButton), 56, 40, 75, 25, "Get Criteria", 2, false},
                             {"SetButt", typeid(TButton), 160, 40, 75, 25, "Execute", 3, false},
                             {"ClearButt", typeid(TButton), 264, 40, 75, 25, "Clear", 4, false},
                             {"ListBox1", typeid(TListBox), 16, 432, 257, 97, "", 5},
                             {"Memo1", typeid(TMemo), 288, 432, 219, 96, "", 6},
                             {"svr", typeid(TSievora)},
                         });
    ExpectHeading(F.Label1);
    ExpectHeading(F.Label2);
    EXPECT_EQ(F.DBGrid1->DataSource(), Module->dsOrder);
    EXPECT_TRUE(F.DBGrid1->HasStoredColumns());
    // Collecting the names and comparing them at once checks number and order together. The grid
    // stores eight of the table's twelve fields, without PO, Terms, ItemsTotal and TaxRate, and
    // puts Employee ahead of ShipDate, unlike the table.
    TStrings Columns;
    for (int I = 0; I < F.DBGrid1->ColumnCount(); ++I) {
        EXPECT_TRUE(F.DBGrid1->Columns(I).Visible());
        Columns.push_back(F.DBGrid1->Columns(I).FieldName());
    }
    EXPECT_EQ(Columns, (TStrings{"OrderNo", "CustNo", "SaleDate", "Employee", "ShipDate", "EmpNo",
                                 "PaymentMethod", "ShipVIA"}));
    EXPECT_TRUE(F.DBGrid1->TitleFont() == TFont());
    EXPECT_EQ(F.DBNavigator1->DataSource(), Module->dsOrder);
    EXPECT_EQ(F.ListBox1->ItemHeight(), 13);
    EXPECT_EQ(F.ListBox1->Count(), 0);
    // The memo starts with one line holding its own name, while the list box beside it starts
    // empty.
    EXPECT_EQ(F.Memo1->Lines(), TStrings{"Memo1"});
    EXPECT_FALSE(F.Memo1->ReadOnly());
    ExpectTool(F.svr, Module->dsOrder);
    EXPECT_NE(FormFileText("Unit3.dfm").find("Version = '1.0, Updated on 26Sep2000'"),
              std::string::npos);
}

TEST_F(Layout, Demo3StoresAGridWithoutColumnsAndOrdinaryTabStops) {
    TForm4 F(Launcher);
    ExpectFormSettings(&F, "Sievora using DBGrid and TQuery", 32, 81, 740, 407);
    EXPECT_TRUE(bool(F.OnDestroy));
    // The three buttons leave TabStop at its default of true, unlike the criteria buttons of the
    // other two demonstrations; the navigator is still stored with false.
    ExpectComponents(&F, {
                             {"DBNavigator1", typeid(TDBNavigator), 64, 8, 240, 25, "", 0, false},
                             {"DBGrid1", typeid(TDBGrid), 24, 40, 689, 345, "", 1},
                             {"Button1", typeid(TButton), 328, 8, 75, 25, "GetCriteria", 2},
                             {"Button2", typeid(TButton), 416, 8, 75, 25, "SetFilter", 3},
                             {"Button3", typeid(TButton), 504, 8, 75, 25, "ClearFilter", 4},
                             {"q", typeid(TSievora)},
                         });
    // Navigator, grid and tool all work on the query's data source here, where the other two
    // demonstrations use the order table's.
    EXPECT_EQ(F.DBNavigator1->DataSource(), Module->dsOrderQry);
    EXPECT_EQ(F.DBGrid1->DataSource(), Module->dsOrderQry);
    // No columns are stored, so there is no column list to compare as there is for the second
    // demonstration.
    EXPECT_FALSE(F.DBGrid1->HasStoredColumns());
    EXPECT_TRUE(F.DBGrid1->TitleFont() == TFont());
    ExpectTool(F.q, Module->dsOrderQry);
    EXPECT_NE(FormFileText("Unit4.dfm").find("Version = '1.0, Updated on 26Sep2000'"),
              std::string::npos);
}

} // namespace
