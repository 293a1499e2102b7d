// The fixture of the end-to-end tests: the real launcher and data module over a copy of the
// sample database, dialogs answered from a script, and helpers that act as a user does (mouse
// clicks, typed keys, Ctrl+Alt for the operator menu) and count rows with direct SQL.
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "db_controls.h"
#include "test_database.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TButton;
class TDBGrid;
class TWinControl;
class TControl;

class TDemoFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of a direct SQL query on the copy of the database, as text.
    std::vector<std::string> SqlColumn(const std::string& Sql) const;
    // Runs statements directly on the copy, as another user of the database would.
    void SqlExec(const std::string& Sql) const;
    // The single number that a direct SQL query gives (a count).
    int SqlCount(const std::string& Sql) const;

    // Gives Control the focus and waits until the screen reports it.
    void Focus(TWinControl* Control);
    // A left mouse click in the middle of the control's widget.
    void ClickOn(TControl* Control);
    // A left mouse click on the radio button captioned Caption.
    void ClickRadio(TControl* Group, const std::string& Caption);
    // Focuses Control and types Text into it key by key.
    void TypeInto(TWinControl* Control, const std::string& Text);
    // Replaces the edit's text by Text, key by key (Ctrl+A, then the keys).
    void Retype(TWinControl* Edit, const std::string& Text);
    // Clicks the navigator's Button, which must be enabled.
    void Press(TDBNavigator* Navigator, TNavigateBtn Button);
    // Ctrl+Alt+F9 on the focused control with the operator menu answered by Caption.
    void ChooseOperator(const std::string& Caption);
    // Selects the grid's column of FieldName in its first row, opens the cell editor with F2,
    // types Text and presses Return.
    void TypeIntoCell(TDBGrid* Grid, const std::string& FieldName, const std::string& Text);
    // The grid column bound to FieldName.
    static int ColumnOf(TDBGrid* Grid, const std::string& FieldName);

    // Clicks a launcher button, runs Body on the demonstration it opens modally (once that is
    // active), then closes the demonstration through its title bar's close box if Body left it
    // open. Returns when the modal show has ended and the form has been freed.
    template <class TDemo> void RunDemo(TButton* Button, const std::function<void(TDemo*)>& Body) {
        RunModal(Button, [&](TCustomForm* Form) {
            auto* Demo = dynamic_cast<TDemo*>(Form);
            ASSERT_NE(Demo, nullptr) << "the button opened another form";
            Body(Demo);
        });
    }

    // Every test's launcher and data module; the dialogs answered from a script.
    TTestApplication App;
    std::unique_ptr<TScriptedDialogs> Dialogs;
    TForm5* Launcher = nullptr;
    TdmDemo* Module = nullptr;
    int TotalOrders = 0;

  private:
    void RunModal(TButton* Button, const std::function<void(TCustomForm*)>& Body);
    std::unique_ptr<TTestDatabase> FDb;
};
