// A small shown form with in-memory orders, customers and employees for the tests of the
// data-aware controls; dialogs are answered from a script.
#pragma once

#include "controls.h"
#include "data_source.h"
#include "field.h"
#include "forms.h"
#include "mem_table.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A memory table whose records may not be changed, as a query result.
class TReadOnlyTable : public TkbmMemTable {
  public:
    using TkbmMemTable::TkbmMemTable;
    // Off at first, so that rows can be added; a test turns it on once the table is filled.
    bool ReadOnlyNow = false;
    bool CanModify() const override { return !ReadOnlyNow; }
};

// Adds one record to an open dataset, giving each value as text, and posts it. Fields not named
// are not set. The cursor stays on the new record, so callers go back with First when they are
// done.
inline void AddRow(TDataSet& D, const std::vector<std::pair<std::string, std::string>>& Values) {
    D.Append();
    for (const auto& [Name, Text] : Values) {
        D.FieldByName(Name)->SetAsString(Text);
    }
    D.Post();
}

// The form is built but not shown, so a test can place its controls first and then call ShowForm.
// A derived class that overrides SetUp or TearDown has to call these as well, and needs the base
// SetUp before it uses any table.
class DbFormTest : public ::testing::Test {
  protected:
    // Declared first and so destroyed last: the application object exists before any widget is
    // made and outlives them all.
    TTestApplication App;
    TScriptedDialogs Dialogs;
    TForm* Form = nullptr;
    TkbmMemTable* Employees = nullptr;
    TkbmMemTable* Customers = nullptr;
    TReadOnlyTable* Orders = nullptr;
    TDataSource* dsOrders = nullptr;
    TDataSource* dsCustomers = nullptr;
    std::vector<std::string> Errors; // what reached Application->HandleException

    void SetUp() override {
        // The handler captures this fixture, so TearDown has to take it away again.
        App->OnException = [this](const std::string& Message) { Errors.push_back(Message); };
        Form = new TForm(nullptr);
        Form->SetBounds(40, 40, 560, 420);

        Employees = new TkbmMemTable(Form);
        Employees->SetName("Employees");
        Employees->FieldDefs().Add("EmpNo", ftInteger);
        Employees->FieldDefs().Add("FirstName", ftString, 15);
        Employees->CreateTable();
        Employees->Open();
        AddRow(*Employees, {{"EmpNo", "5"}, {"FirstName", "Ann"}});
        AddRow(*Employees, {{"EmpNo", "7"}, {"FirstName", "Bob"}});
        AddRow(*Employees, {{"EmpNo", "9"}, {"FirstName", "Cy"}});
        Employees->First();

        Customers = new TkbmMemTable(Form);
        Customers->SetName("Customers");
        Customers->FieldDefs().Add("CustNo", ftInteger);
        Customers->FieldDefs().Add("Company", ftString, 30);
        Customers->CreateTable();
        Customers->Open();
        AddRow(*Customers, {{"CustNo", "1221"}, {"Company", "Kauai Dive Shoppe"}});
        AddRow(*Customers, {{"CustNo", "1231"}, {"Company", "Unisco"}});
        AddRow(*Customers, {{"CustNo", "1351"}, {"Company", "Sight Diver"}});
        Customers->First();
        dsCustomers = new TDataSource(Form);
        dsCustomers->SetDataSet(Customers);

        Orders = new TReadOnlyTable(Form);
        Orders->SetName("Orders");
        Orders->FieldDefs().Add("OrderNo", ftInteger);
        Orders->FieldDefs().Add("CustNo", ftInteger);
        Orders->FieldDefs().Add("SaleDate", ftDateTime);
        Orders->FieldDefs().Add("EmpNo", ftInteger);
        Orders->FieldDefs().Add("ShipVIA", ftString, 7);
        Orders->FieldDefs().Add("Employee", ftString, 15);
        Orders->CreateTable();
        // Employee is turned into a lookup field after CreateTable has made it and before the
        // table opens. KeyFields names the field in Orders, LookupKeyFields the one in Employees:
        // EmpNo 5 finds the row with 5 and yields its FirstName, Ann.
        TField* Employee = Orders->FieldByName("Employee");
        Employee->SetFieldKind(fkLookup);
        Employee->SetLookupDataSet(Employees);
        Employee->SetKeyFields("EmpNo");
        Employee->SetLookupKeyFields("EmpNo");
        Employee->SetLookupResultField("FirstName");
        Orders->Open();
        // Employee is left out of these rows because it is looked up. The customers are in another
        // order than in their own table: the first order belongs to the third customer, so a
        // lookup by position instead of key would show.
        AddRow(*Orders, {{"OrderNo", "1003"},
                         {"CustNo", "1351"},
                         {"SaleDate", "2024-04-12"},
                         {"EmpNo", "5"},
                         {"ShipVIA", "UPS"}});
        AddRow(*Orders, {{"OrderNo", "1004"},
                         {"CustNo", "1221"},
                         {"SaleDate", "2024-05-01"},
                         {"EmpNo", "7"},
                         {"ShipVIA", "DHL"}});
        AddRow(*Orders, {{"OrderNo", "1005"},
                         {"CustNo", "1231"},
                         {"SaleDate", "2024-06-30"},
                         {"EmpNo", "9"},
                         {"ShipVIA", "Walk"}});
        Orders->First();
        dsOrders = new TDataSource(Form);
        dsOrders->SetDataSet(Orders);
    }

    void TearDown() override {
        // The form owns the tables, the sources and what Place made. The handler is cleared only
        // afterwards, so an error reported during the delete still reaches Errors.
        delete Form;
        App->OnException = nullptr;
    }

    // T needs a constructor that takes the owner. The form is both owner and parent, so the caller
    // must not delete the result.
    template <class T> T* Place(int Left, int Top, int Width, int Height) {
        auto* C = new T(Form);
        C->SetParent(Form);
        C->SetBounds(Left, Top, Width, Height);
        return C;
    }

    // Shows the form and waits until it may receive keys.
    void ShowForm() {
        Form->Show();
        // A failed wait ends only this helper; the test records the failure and goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    }

    // The widget that has the keyboard focus now.
    static QWidget* FocusWidget() { return QApplication::focusWidget(); }
};
