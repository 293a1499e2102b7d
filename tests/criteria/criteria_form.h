// A shown form with data-aware controls over the order book and a TSievora owned by the form,
// for the tests that need real focus and real key events.
#pragma once

#include "criteria_test_support.h"

#include "db_controls.h"
#include "db_grid.h"
#include "forms.h"
#include "std_controls.h"

#include <gtest/gtest.h>

class TCriteriaForm : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Gives Control the focus and waits until the screen reports it.
    void Focus(TWinControl* Control);

    TScriptedDialogs Dialogs; // first in, last out
    TComponent Data;
    TOrderBook Book{&Data};
    TDataSource* EmployeeSource = nullptr;
    TForm* Form = nullptr;
    TDBEdit* CustEdit = nullptr;        // CustNo
    TDBEdit* ShipEdit = nullptr;        // ShipVIA
    TDBEdit* CompanyEdit = nullptr;     // Company
    TDBLookupComboBox* Combo = nullptr; // EmpNo, listing employees
    TDBRadioGroup* Radio = nullptr;     // ShipVIA
    TDBGrid* Grid = nullptr;
    TMemo* Memo = nullptr;
    // "Get Criteria", "Execute" and "Clear", no tab stops, calling the component.
    TButton* GetButt = nullptr;
    TButton* SetButt = nullptr;
    TButton* ClearButt = nullptr;
    TSievoraProbe* Svr = nullptr;
};
