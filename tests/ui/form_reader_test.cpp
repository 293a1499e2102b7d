// Form files: a form with its components, positions, properties, handlers and references to
// its own components and to a data module's; and bad files reported with file, line and cause.
#include "form_reader.h"
#include "forms.h"
#include "std_controls.h"
#include "ui_test_support.h"

#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Feeds form-file text to the reader and checks the component tree, the property values and the
// errors that come out. Before a test body runs, the fixture reads the data module text into
// Module, so that references such as dmTest.Orders find their target by module name. The form
// tests then construct a root themselves, define its handlers and pass it to ReadFormText, which
// fills the given root. The last argument of ReadFormText is the file name that error messages
// begin with. The error tests pair a text with the line and message part expected, and good files
// are checked down to the Qt widgets.
const char* ModuleText = R"(object dmTest: TDataModule
  OldCreateOrder = False
  object Orders: TkbmMemTable
    object OrdersEmpNo: TIntegerField
      FieldName = 'EmpNo'
      Required = True
    end
    object OrdersTotalCents: TLargeintField
      FieldName = 'TotalCents'
    end
    object OrdersEmployee: TStringField
      FieldKind = fkLookup
      FieldName = 'Employee'
      LookupDataSet = Employees
      LookupKeyFields = 'EmpNo'
      LookupResultField = 'FirstName'
      KeyFields = 'EmpNo'
      Size = 25
      Lookup = True
    end
  end
  object dsOrders: TDataSource
    DataSet = Orders
  end
  object Employees: TkbmMemTable
  end
end
)";

// The order of objects matters here: Label1 names Memo1 before it is declared, and Source1 points
// into the data module the fixture has read. The two handler names, FormDestroy and Button1Click,
// have to be defined on the form before this text is read.
const char* FormText = R"(object ReaderForm: TForm
  Left = 40
  Top = 30
  BorderStyle = bsDialog
  Caption = 'Reader ''test'''
  ClientHeight = 200
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 10
    Width = 40
    Height = 13
    Caption = '&Notes'
    FocusControl = Memo1
  end
  object Label2: TLabel
    Left = 8
    Top = 150
    Width = 96
    Height = 20
    Caption = ' Comments '
    Color = clGreen
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
  end
  object Memo1: TMemo
    Left = 8
    Top = 30
    Width = 200
    Height = 80
    Lines.Strings = (
      'first line  '
      ''
      'it''s'#9'tab'
      'long ' +
        'joined')
    TabOrder = 1
  end
  object Button1: TButton
    Left = 216
    Top = 30
    Width = 75
    Height = 25
    Caption = 'Get Criteria'
    TabOrder = 0
    TabStop = False
    OnClick = Button1Click
  end
  object ListBox1: TListBox
    Left = 216
    Top = 64
    Width = 75
    Height = 60
    ItemHeight = 13
    Items.Strings = (
      'a'
      'b')
    TabOrder = 2
  end
  object Source1: TDataSource
    DataSet = dmTest.Orders
  end
end
)";

// A test starts with an application and a filled data module. Module is created with the
// application as its owner, and the tests here leave its deletion to that owner.
class FormReaderTest : public ::testing::Test {
protected:
    // The module has to be read before any form that refers to it: a reference to a module that is
    // not there is an error of its own ("no module named").
    void SetUp() override {
        Module = new TDataModule(App.Get());
        ReadFormText(Module, ModuleText, "dm_test.dfm");
    }
    TTestApplication App;
    TDataModule* Module = nullptr;
};

TEST_F(FormReaderTest, DataModuleHoldsItsComponentsWithFieldsAndLaterReferences) {
    EXPECT_EQ(Module->Name(), "dmTest");
    // The lookup ignores case: the name is stored as dmTest and found as DMTEST.
    EXPECT_EQ(Screen->FindDataModule("DMTEST"), Module);
    auto* Orders = Module->FindChild<TkbmMemTable>("Orders");
    auto* Employees = Module->FindChild<TkbmMemTable>("Employees");
    auto* Source = Module->FindChild<TDataSource>("dsOrders");
    ASSERT_TRUE(Orders && Employees && Source);
    EXPECT_EQ(Source->DataSet(), Orders);
    // The fields are nested inside Orders in the text, yet they are found by name from the module,
    // the root of the file. Their place inside Orders shows up as their DataSet.
    auto* EmpNo = Module->FindChild<TIntegerField>("OrdersEmpNo");
    auto* Employee = Module->FindChild<TStringField>("OrdersEmployee");
    ASSERT_TRUE(EmpNo && Employee);
    EXPECT_EQ(EmpNo->DataSet(), Orders);
    EXPECT_EQ(EmpNo->FieldName(), "EmpNo");
    EXPECT_TRUE(EmpNo->Required());
    auto* TotalCents = Module->FindChild<TLargeintField>("OrdersTotalCents");
    ASSERT_TRUE(TotalCents);
    EXPECT_EQ(TotalCents->DataSet(), Orders);
    EXPECT_EQ(TotalCents->DataType(), ftLargeint);
    EXPECT_EQ(Employee->DataSet(), Orders);
    EXPECT_EQ(Employee->FieldKind(), fkLookup);
    // Employees comes after the field in the file: resolved at the end of reading.
    EXPECT_EQ(Employee->LookupDataSet(), Employees);
    EXPECT_EQ(Employee->LookupResultField(), "FirstName");
    // Size, like the lookup properties, stands in the text after FieldKind = fkLookup and is kept
    // for a lookup field too.
    EXPECT_EQ(Employee->Size(), 25);
}

TEST_F(FormReaderTest, FormHoldsItsControlsAtTheirPlacesWithTheirProperties) {
    auto* Form = new TForm(App.Get());
    int DestroyCalls = 0, Clicks = 0;
    // Handlers are bound by name while the form is read, so both must be defined first; an unknown
    // name is refused. The lambdas count in local variables, which is why the form is deleted
    // before the test returns.
    Form->DefineMethod("FormDestroy", TNotifyEvent([&](TObject*) { ++DestroyCalls; }));
    Form->DefineMethod("Button1Click", TNotifyEvent([&](TObject*) { ++Clicks; }));
    ReadFormText(Form, FormText, "reader_form.dfm");

    EXPECT_EQ(Form->Name(), "ReaderForm");
    // A doubled quote inside a string stands for one quote, so 'Reader ''test''' gives Reader
    // 'test'.
    EXPECT_EQ(Form->Caption(), "Reader 'test'");
    EXPECT_EQ(Form->Widget()->windowTitle(), QString("Reader 'test'"));
    EXPECT_EQ(Form->BorderStyle(), bsDialog);
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200);
    EXPECT_EQ(Form->Left(), 40);
    EXPECT_EQ(Form->Top(), 30);
    EXPECT_TRUE(Form->KeyPreview());

    auto* Memo = Form->FindChild<TMemo>("Memo1");
    auto* Button = Form->FindChild<TButton>("Button1");
    auto* List = Form->FindChild<TListBox>("ListBox1");
    auto* Label1 = Form->FindChild<TLabel>("Label1");
    auto* Label2 = Form->FindChild<TLabel>("Label2");
    auto* Source = Form->FindChild<TDataSource>("Source1");
    ASSERT_TRUE(Memo && Button && List && Label1 && Label2 && Source);

    // Controls sit in the form's client area at their stored pixel places.
    EXPECT_EQ(Memo->Parent(), Form);
    // The Qt parent has to match as well as the component's Parent, because a child widget's
    // geometry is relative to its parent widget. Without it the rectangles below would mean
    // something else.
    EXPECT_EQ(Memo->Widget()->parentWidget(), Form->Widget());
    EXPECT_EQ(Memo->Widget()->geometry(), QRect(8, 30, 200, 80));
    EXPECT_EQ(Button->Widget()->geometry(), QRect(216, 30, 75, 25));
    EXPECT_EQ(List->Widget()->geometry(), QRect(216, 64, 75, 60));

    // Five quoted pieces make four lines. Trailing blanks stay, the empty string keeps its row, #9
    // puts a tab between it's and tab, and the + joins 'long ' and 'joined' across a line end.
    EXPECT_EQ(Memo->Lines(), (std::vector<std::string>{"first line  ", "", "it's\ttab", "long joined"}));
    EXPECT_EQ(List->Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(List->ItemHeight(), 13);
    EXPECT_EQ(Button->Caption(), "Get Criteria");
    EXPECT_EQ(qobject_cast<QPushButton*>(Button->Widget())->text(), QString("Get Criteria"));
    EXPECT_FALSE(Button->TabStop());
    // TabStop = False leaves the button reachable by mouse but takes it out of the Tab order. The
    // memo has no TabStop in the text and keeps StrongFocus, which is Tab and click together.
    EXPECT_EQ(Button->Widget()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(Memo->Widget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(Button->TabOrder(), 0);
    EXPECT_EQ(Memo->TabOrder(), 1);
    EXPECT_EQ(List->TabOrder(), 2);

    // The label's FocusControl came before Memo1 in the file.
    EXPECT_EQ(Label1->FocusControl(), Memo);
    EXPECT_EQ(qobject_cast<QLabel*>(Label1->Widget())->buddy(), Memo->Widget());

    // Own font and colour; the others keep the form's.
    EXPECT_FALSE(Label2->ParentFont());
    EXPECT_FALSE(Label2->ParentColor());
    EXPECT_EQ(Label2->Font().Height, -16);
    // Style is a set of bits indexed by the font style, so [fsBold] alone is the one bit 1u <<
    // fsBold.
    EXPECT_EQ(Label2->Font().Style, 1u << fsBold);
    // A negative Height is a size in pixels: -16 gives 16 here, and the form's -11 gives the 11
    // checked for Label1 and Memo1.
    EXPECT_EQ(Label2->Widget()->font().pixelSize(), 16);
    EXPECT_TRUE(Label2->Widget()->font().bold());
    EXPECT_EQ(Label2->Widget()->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    EXPECT_EQ(Label2->Widget()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_TRUE(Label1->ParentFont());
    EXPECT_EQ(Label1->Widget()->font().pixelSize(), 11);
    EXPECT_EQ(Memo->Widget()->font().pixelSize(), 11);

    // AutoSize: the label is as large as its text in its own font.
    QFontMetrics M(Label2->Widget()->font());
    // The stored Width 96 and Height 20 are not what counts for this label. The expected size is
    // measured from the widget's own font, because it depends on the fonts installed where the
    // test runs.
    EXPECT_EQ(Label2->Width(), M.horizontalAdvance(" Comments "));
    EXPECT_EQ(Label2->Height(), M.height());

    // The cross-module reference.
    EXPECT_EQ(Source->DataSet(), Module->FindComponent("Orders"));

    Button->Click();
    EXPECT_EQ(Clicks, 1);
    // Deleting the form is what raises OnDestroy. The counter is read after it and must be exactly
    // 1, so the handler may not run twice.
    delete Form;
    EXPECT_EQ(DestroyCalls, 1);
}

TEST_F(FormReaderTest, ReadsFromAFileOnDisk) {
    // TempDir already ends in a path separator, so the file name can be appended directly.
    std::string Path = ::testing::TempDir() + "reader_disk.dfm";
    {
        FILE* F = std::fopen(Path.c_str(), "wb");
        // A failed open ends the test here, before the null pointer could reach fputs.
        ASSERT_NE(F, nullptr);
        std::fputs("object DiskForm: TForm\n  Caption = 'On disk'\n  object B: TButton\n    Left = 3\n  end\nend\n", F);
        std::fclose(F);
    }
    auto* Form = new TForm(App.Get());
    Form->LoadFromFormFile(Path);
    EXPECT_EQ(Form->Caption(), "On disk");
    ASSERT_NE(Form->FindChild<TButton>("B"), nullptr);
    EXPECT_EQ(Form->FindChild<TButton>("B")->Left(), 3);
    // A file that cannot be found raises the same exception type as a malformed one, so a caller
    // needs one handler for both.
    EXPECT_THROW(Form->LoadFromFormFile(Path + ".missing"), EFormFileError);
}

TEST_F(FormReaderTest, StringFormsAreJoined) {
    auto* Form = new TForm(App.Get());
    // Adjacent pieces join without a plus sign: #13#10 gives CR and LF, #$41 is hexadecimal 65,
    // the letter A. The + carries the string on to the next line, so the result is a, CR, LF, then
    // bAit's more.
    ReadFormText(Form,
                 "object F: TForm\n"
                 "  Caption = 'a'#13#10'b'#$41'it''s' +\n"
                 "    ' more'\n"
                 "end\n",
                 "strings.dfm");
    EXPECT_EQ(Form->Caption(), "a\r\nbAit's more");
}

struct TBadFile {
    const char* Text;
    // Lines count from 1, and the expected line is the one where the reader notices the fault,
    // which may lie after its cause.
    int Line;
    const char* Expected; // part of the message
};

// Builds on the reader fixture because some bad files need dmTest to exist: dmTest.Nothing can
// only fail on the component if the module itself is found.
class FormReaderErrorTest : public FormReaderTest, public ::testing::WithParamInterface<TBadFile> {};

TEST_P(FormReaderErrorTest, NamesFileLineAndWhatWasWrong) {
    const TBadFile& Bad = GetParam();
    auto* Form = new TForm(App.Get());
    // The form knows one handler, so the case with OnClick = Unknown fails on the name and not
    // because the form has no handlers at all.
    Form->DefineMethod("Known", TNotifyEvent([](TObject*) {}));
    try {
        ReadFormText(Form, Bad.Text, "bad.dfm");
        FAIL() << "no error for:\n" << Bad.Text;
    } catch (const EFormFileError& E) {
        std::string Msg = E.what();
        std::string Prefix = "bad.dfm:" + std::to_string(Bad.Line) + ":";
        EXPECT_EQ(Msg.rfind(Prefix, 0), 0u) << Msg;
        EXPECT_NE(Msg.find(Bad.Expected), std::string::npos) << Msg;
    }
    delete Form;
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, FormReaderErrorTest,
    ::testing::Values(
        TBadFile{"object F: TForm\n  Left 4\nend\n", 2, "expected '='"},
        TBadFile{"object F: TForm\n  object B: TNoSuchClass\n  end\nend\n", 2, "unknown class 'TNoSuchClass'"},
        TBadFile{"object F: TForm\n  object B: TButton\n    Colour = 3\n  end\nend\n", 3,
                 "unknown property 'Colour' of class TButton"},
        TBadFile{"object F: TForm\n  object L: TLabel\n    FocusControl = Nobody\n  end\nend\n", 3,
                 "unresolved reference 'Nobody'"},
        TBadFile{"object F: TForm\n  object S: TDataSource\n    DataSet = dmNone.Orders\n  end\nend\n", 3,
                 "no module named 'dmNone'"},
        TBadFile{"object F: TForm\n  object S: TDataSource\n    DataSet = dmTest.Nothing\n  end\nend\n", 3,
                 "'dmTest' has no component 'Nothing'"},
        TBadFile{"object F: TForm\n  Left = 'four'\nend\n", 2, "expected an integer"},
        TBadFile{"object F: TForm\n  KeyPreview = 1\nend\n", 2, "expected True or False"},
        TBadFile{"object F: TForm\n  BorderStyle = bsRound\nend\n", 2, "'bsRound' is not a value of TFormBorderStyle"},
        TBadFile{"object F: TForm\n  Caption = 'open\nend\n", 2, "unterminated string"},
        TBadFile{"object F: TForm\n  object B: TButton\n  end\n", 4, "found the end of the file"},
        TBadFile{"object F: TForm\n  object B: TButton\n  end\n  object B: TButton\n  end\nend\n", 4,
                 "duplicate component name 'B'"},
        TBadFile{"object F: TForm\n  object B: TButton\n    OnClick = Unknown\n  end\nend\n", 3,
                 "no handler named 'Unknown'"},
        TBadFile{"object F: TForm\n  object A: TLabel\n  end\n  object L: TLabel\n    FocusControl = A\n  end\nend\n",
                 5, "'A' is not of the expected class"},
        TBadFile{"object F: TForm\n  Font.Style = [fsBold, fsHeavy]\nend\n", 2, "'fsHeavy' is not a font style"},
        TBadFile{"object F: TForm\n  Color = 12abc\nend\n", 2, "malformed number"},
        TBadFile{"object F: TForm\n  Items = ('a' 'b'\nend\n", 4, "expected ')'"},
        TBadFile{"object F: TForm\nend\nobject G: TForm\nend\n", 3, "expected the end of the file"},
        TBadFile{"thing F: TForm\nend\n", 1, "expected 'object'"},
        TBadFile{"object F: TForm\n  PixelsPerInch = 120\nend\n", 2, "96 pixels per inch"}));

} // namespace

namespace {

// Files that once got past the reader: a root whose stored class is another registered class
// (its writers then ran on the wrong object), lists nested without end (the stack ran out),
// hexadecimal numbers beyond 64 bits, a component whose Loaded raises (a dataset that cannot
// open). Each is now the reader's error with file and line;
// the 64-bit extremes themselves are read.
TEST_F(FormReaderTest, HostileFilesAreRefusedWithFileAndLine) {
    // One table holds refused and accepted files. Text is a std::string because two of the texts
    // are built at run time.
    struct THostile {
        const char* Title;
        bool IntoModule; // read into the data module instead of a form
        std::string Text;
        int Line; // 0: the file is read
        const char* Expected;
    };
    const std::string Deep(5000, '(');
    const THostile Cases[] = {
        {"data source as a form", false, "object F: TDataSource\n  DataSet = Nothing\nend\n", 1,
         "'TDataSource'"},
        {"form as a data module", true, "object dmTest: TForm\n  Caption = 'x'\nend\n", 1,
         "'TForm'"},
        {"button as a form", false, "object F: TButton\n  Caption = 'x'\nend\n", 1, "'TButton'"},
        {"lists nested too deeply", false, "object F: TForm\n  Tag = " + Deep + "\nend\n", 2,
         "nested too deeply"},
        {"objects nested too deeply", false,
         [] {
             std::string T = "object F: TForm\n";
             for (int I = 0; I < 3000; ++I) {
                 // The number keeps the names distinct; otherwise the duplicate name error would
                 // come before the depth limit.
                 T += "object P" + std::to_string(I) + ": TDataSource\n";
             }
             return T;
         }(),
         201, "nested too deeply"}, // the root and 199 levels below it are read
        {"hex beyond 64 bits", false, "object F: TForm\n  Tag = $FFFFFFFFFFFFFFFFF\nend\n", 2,
         "out of range"},
        {"decimal beyond 64 bits", false, "object F: TForm\n  Tag = 9223372036854775808\nend\n",
         2, "out of range"},
        {"lowest 64-bit hex", false, "object F: TForm\n  Tag = -$8000000000000000\nend\n", 0, ""},
        {"lowest 64-bit decimal", false, "object F: TForm\n  Tag = -9223372036854775808\nend\n",
         0, ""},
        {"highest 64-bit hex", false, "object F: TForm\n  Tag = $FFFFFFFFFFFFFFFF\nend\n", 0, ""},
        {"form as a form component", false, "object F: TCustomForm\n  Caption = 'x'\nend\n", 0,
         ""},
        {"a table that fails to open once loaded", false,
         "object F: TForm\n  object T: TkbmMemTable\n    Filter = '[x] ='\n    Filtered = True\n"
         "    Active = True\n  end\nend\n",
         2, "loading 'T': Filter: "},
    };
    for (const THostile& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        auto* Form = new TForm(App.Get());
        // The cast gives both branches the common type TComponent*, since a module pointer and a
        // form pointer do not convert to each other.
        TComponent* Root = Case.IntoModule ? static_cast<TComponent*>(Module) : Form;
        try {
            ReadFormText(Root, Case.Text, "bad.dfm");
            EXPECT_EQ(Case.Line, 0) << "accepted";
        } catch (const EFormFileError& E) {
            const std::string Msg = E.what();
            EXPECT_NE(Case.Line, 0) << Msg;
            EXPECT_EQ(Msg.rfind("bad.dfm:" + std::to_string(Case.Line) + ":", 0), 0u) << Msg;
            EXPECT_NE(Msg.find(Case.Expected), std::string::npos) << Msg;
        }
        delete Form;
    }
}

} // namespace
