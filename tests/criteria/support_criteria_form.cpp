// The shown criteria form of the focus and keyboard tests (see criteria_form.h).
#include "criteria_form.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>

// Builds and shows a real form whose data controls and probe share the order book's data source,
// with three buttons that call the probe's GetCriteria, SetFilter and ClearFilter. SetUp finishes
// with the window active, since focus cannot be tested otherwise. Focus then moves between
// controls and waits for the change, and TearDown deletes the form.
void TCriteriaForm::SetUp() {
    EnsureQtApplication();
    EmployeeSource = new TDataSource(&Data);
    EmployeeSource->SetDataSet(Book.Employees);
    Form = new TForm(nullptr);
    Form->SetName("CriteriaForm");
    Form->SetBounds(120, 60, 620, 460);
    auto Place = [this](TWinControl* C, int L, int T, int W, int H) {
        C->SetParent(Form);
        C->SetBounds(L, T, W, H);
    };
    CustEdit = new TDBEdit(Form);
    Place(CustEdit, 88, 112, 64, 21);
    CustEdit->SetDataSource(Book.Source);
    CustEdit->SetDataField("CustNo");
    ShipEdit = new TDBEdit(Form);
    Place(ShipEdit, 88, 152, 64, 21);
    ShipEdit->SetDataSource(Book.Source);
    ShipEdit->SetDataField("ShipVIA");
    CompanyEdit = new TDBEdit(Form);
    Place(CompanyEdit, 88, 192, 150, 21);
    CompanyEdit->SetDataSource(Book.Source);
    CompanyEdit->SetDataField("Company");
    Combo = new TDBLookupComboBox(Form);
    Place(Combo, 260, 112, 160, 21);
    Combo->SetDataSource(Book.Source);
    // The combo is bound to the order's EmpNo but lists last names from Employees.
    Combo->SetDataField("EmpNo");
    Combo->SetListSource(EmployeeSource);
    Combo->SetKeyField("EmpNo");
    Combo->SetListField("LastName");
    Radio = new TDBRadioGroup(Form);
    Place(Radio, 440, 112, 160, 100);
    Radio->SetDataSource(Book.Source);
    Radio->SetDataField("ShipVIA");
    // Items and values pair up by position.
    Radio->SetItems({"UPS", "DHL"});
    Radio->SetValues({"UPS", "DHL"});
    Grid = new TDBGrid(Form);
    Place(Grid, 16, 240, 580, 200);
    Grid->SetDataSource(Book.Source);
    Memo = new TMemo(Form);
    Place(Memo, 440, 220, 160, 15);
    Svr = new TSievoraProbe(Form);
    Svr->SetDataSource(Book.Source);
    struct TButtonSpec {
        // A reference to the form's button member, so the loop below can store each new button
        // through the const array.
        TButton*& Button;
        const char* Caption;
        int Left;
        std::function<void()> Action;
    };
    const TButtonSpec Buttons[] = {
        {GetButt, "Get Criteria", 16, [this] { Svr->GetCriteria(); }},
        {SetButt, "Execute", 100, [this] { Svr->SetFilter(); }},
        {ClearButt, "Clear", 184, [this] { Svr->ClearFilter(); }},
    };
    for (const TButtonSpec& B : Buttons) {
        B.Button = new TButton(Form);
        Place(B.Button, B.Left, 16, 75, 25);
        B.Button->SetCaption(B.Caption);
        // Keeps the buttons out of the Tab order.
        B.Button->SetTabStop(false);
        // The action is copied because the Buttons array ends with SetUp, while clicks come later.
        B.Button->OnClick = [Action = B.Action](TObject*) { Action(); };
    }
    Form->Show();
    QWidget* Window = Form->Widget()->window();
    Window->activateWindow();
    // Activation arrives asynchronously from the window system, so it is waited for; a failure
    // here makes GoogleTest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
}

void TCriteriaForm::TearDown() {
    // Deleted here, before the fixture's members, because the controls refer to data sources held
    // there.
    delete Form;
    Form = nullptr;
}

void TCriteriaForm::Focus(TWinControl* Control) {
    Control->SetFocus();
    // Polls for up to 50 rounds of 10 ms, about half a second, and stops as soon as the control is
    // active.
    for (int I = 0; I < 50 && Screen->ActiveControl() != Control; ++I) {
        QTest::qWait(10);
    }
    // A failure leaves only this helper; the calling test carries on unless it checks for it.
    ASSERT_EQ(Screen->ActiveControl(), Control);
}
