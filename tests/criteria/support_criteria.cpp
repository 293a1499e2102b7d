// The shared pieces of the criteria tool's tests (see criteria_test_support.h).
#include "criteria_test_support.h"

#include "forms.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

// These helpers let tests reach into the criteria tool, answer its dialogs without a user and run
// it on a small fixed data set. The probe finds a criterion's record through the Tag of its field
// in the criteria table and changes the operator there. The dialog recorder installs itself as the
// dialog seam for its own lifetime, logs requests and replays scripted answers. MakeTable and
// FillTable build the tables of TOrderBook. A single QApplication is made on first demand and
// freed after the last test.
TSvkData* TSievoraProbe::Criterion(const std::string& Name) const {
    for (int I = 0; I < FCriteriaTable->FieldCount(); ++I) {
        if (FCriteriaTable->Fields(I)->FieldName() == Name) {
            // The Tag carries the record's address as a number, so the result is usable only while
            // that record exists.
            return reinterpret_cast<TSvkData*>(FCriteriaTable->Fields(I)->Tag());
        }
    }
    return nullptr;
}

// Changes the text and the kind together, and throws on a name without a record so that a misspelt
// field fails the test at once.
void TSievoraProbe::SetOperator(const std::string& Name, const std::string& OpText,
                                TQTOpKind OpKind) {
    TSvkData* Record = Criterion(Name);
    if (!Record) {
        throw std::logic_error("no criteria field " + Name);
    }
    Record->OpText = OpText;
    Record->OpKind = OpKind;
}

// The previous seam is saved in the initialiser, before the body replaces it. Nested recorders
// must therefore end in reverse order of creation, or an ended one would be put back.
TScriptedDialogs::TScriptedDialogs() : FPrevious(DialogSeam()) {
    SetDialogSeam(this);
}

TScriptedDialogs::~TScriptedDialogs() {
    SetDialogSeam(FPrevious);
}

std::vector<std::string> TScriptedDialogs::MessageTexts() const {
    std::vector<std::string> R;
    for (const TMessage& M : Messages) {
        R.push_back(M.Msg);
    }
    return R;
}

// Logs first and then calls the hook, so OnMessage can already find its own message in Messages.
// The answer is mrOk whichever buttons were asked for.
int TScriptedDialogs::MessageDlg(const std::string& Msg, TMsgDlgType DlgType,
                                 const TMsgDlgButtons& Buttons, int HelpCtx) {
    Messages.push_back({Msg, DlgType, Buttons, HelpCtx});
    if (OnMessage) {
        OnMessage();
    }
    return mrOk;
}

bool TScriptedDialogs::InputQuery(const std::string& Caption, const std::string& Prompt,
                                  std::string& Value) {
    // Logs the proposed Value before an answer can overwrite it.
    Inputs.push_back({Caption, Prompt, Value});
    // With no answer queued the dialog counts as cancelled.
    if (InputAnswers.empty()) {
        return false;
    }
    TInputAnswer Answer = InputAnswers.front();
    InputAnswers.pop_front();
    // A cancelled answer is used up too, but leaves Value as the caller passed it.
    if (Answer.Ok) {
        Value = Answer.Text;
    }
    return Answer.Ok;
}

TMenuItem* TScriptedDialogs::PopupMenu(TPopupMenu* Menu, int X, int Y) {
    Popups.push_back({Menu, X, Y});
    // Without a PopupChoice the menu closes with nothing picked.
    return PopupChoice ? PopupChoice(Menu) : nullptr;
}

// The field definitions must be complete before CreateTable, which builds the table from them. The
// final false leaves each field optional, so rows may have gaps.
TkbmMemTable* MakeTable(TComponent* Owner, const std::vector<TFieldSpec>& Fields,
                        const std::string& Name) {
    auto* Table = new TkbmMemTable(Owner);
    Table->SetName(Name);
    for (const TFieldSpec& F : Fields) {
        Table->FieldDefs().Add(F.Name, F.Type, F.Size, false);
    }
    Table->CreateTable();
    return Table;
}

// Values go to the data fields in field order. A short row leaves the remaining fields unset, and
// surplus values are ignored.
void FillTable(TkbmMemTable* Table, const std::vector<std::vector<std::string>>& Rows) {
    if (!Table->Active()) {
        Table->Open();
    }
    for (const auto& Row : Rows) {
        Table->Append();
        int Column = 0;
        for (int I = 0; I < Table->FieldCount() && Column < static_cast<int>(Row.size()); ++I) {
            TField* F = Table->Fields(I);
            // Lookup fields take no value and do not advance Column, so the next value still meets
            // its own data field.
            if (F->FieldKind() != fkData) {
                continue;
            }
            F->SetAsString(Row[Column++]);
        }
        Table->Post();
    }
    // Appending leaves the cursor on the last row; tests start from the first.
    Table->First();
}

// Record numbers run from 1 to RecordCount, both included.
std::vector<std::string> ColumnValues(TDataSet* DataSet, const std::string& Name) {
    std::vector<std::string> R;
    const TField* F = DataSet->FieldByName(Name);
    for (int I = 1; I <= DataSet->RecordCount(); ++I) {
        R.push_back(DataSet->TextAt(I, F));
    }
    return R;
}

namespace {

// A function-local static exists from its first use, so it does not depend on the initialisation
// order of other globals.
std::unique_ptr<QApplication>& TestApp() {
    static std::unique_ptr<QApplication> App;
    return App;
}

// Frees the QApplication once every test has run, while the forms library's own program-wide
// objects still exist (freeing it among the exit handlers comes too late for them).
class TQtTeardown : public ::testing::Environment {
  public:
    void TearDown() override { TestApp().reset(); }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const QtTeardown =
    ::testing::AddGlobalTestEnvironment(new TQtTeardown);

} // namespace

void EnsureQtApplication() {
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps referring to the count and the argument array for its whole life, so they
    // must be static and not locals.
    static int Argc = 1;
    static char Arg0[] = "criteria_test";
    static char* Argv[] = {Arg0, nullptr};
    TestApp() = std::make_unique<QApplication>(Argc, Argv);
}
// Employees is made first because the lookup field on Orders refers to it.
TOrderBook::TOrderBook(TComponent* Owner) {
    Employees = MakeTable(Owner, {{"EmpNo", ftInteger}, {"LastName", ftString, 20}}, "Employees");
    FillTable(Employees, {{"2", "Nelson"}, {"4", "Young"}, {"5", "O'Brien"}});
    Orders = MakeTable(Owner,
                       {{"OrderNo", ftInteger},
                        {"CustNo", ftInteger},
                        {"SaleDate", ftDateTime},
                        {"ShipDate", ftDateTime},
                        {"EmpNo", ftInteger},
                        {"ShipVIA", ftString, 7},
                        {"Company", ftString, 30},
                        {"Notes", ftMemo}},
                       "Orders");
    // Turns an order's EmpNo into a last name: order 1003 holds 5, which Employees resolves to
    // O'Brien. The field is fully set up before it joins Orders, and joins before any row is
    // filled.
    auto* Employee = new TStringField(Orders);
    Employee->SetFieldName("Employee");
    Employee->SetSize(20);
    Employee->SetFieldKind(fkLookup);
    Employee->SetKeyFields("EmpNo");
    Employee->SetLookupDataSet(Employees);
    Employee->SetLookupKeyFields("EmpNo");
    Employee->SetLookupResultField("LastName");
    Employee->SetDataSet(Orders);
    // Expected results in the tests rest on these rows, so a change here shifts them. The empty
    // ship dates of 1002 and 1004 serve the null case, and the two spellings on 1005 and 1006
    // serve the letter case tests.
    FillTable(
        Orders,
        {{"1001", "1351", "2024-01-05", "2024-01-09", "2", "UPS", "Kauai Dive Shoppe", "first"},
         {"1002", "1356", "2024-01-06", "", "4", "DHL", "O'Brien Diving", ""},
         {"1003", "1351", "2024-02-01", "2024-02-03", "5", "Fed Ex", "Kauai Dive Shoppe", ""},
         {"1004", "2156", "2024-02-10", "", "2", "UPS", "Davy Jones' Locker", ""},
         {"1005", "1000", "2024-03-01", "2024-03-02", "4", "US Mail", "Blue Jack Aqua", ""},
         {"1006", "2000", "2024-03-15", "2024-03-20", "5", "DHL", "blue jack aqua", ""}});
    Source = new TDataSource(Owner);
    Source->SetName("dsOrder");
    Source->SetDataSet(Orders);
}
