// Driving the browser's window in tests as a user does: shown and active, keys sent where the
// focus is, tables chosen with the keyboard, values typed into the record form's controls.
#pragma once

#include "browser_form.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>

class TBrowserWindowTest : public ::testing::Test {
  protected:
    // Shows a window over Alias (defined already) with Table open, active for keys.
    void ShowBrowser(const std::string& Alias, const std::string& Table);
    void TearDown() override;

    // Waits until the table shown has been read whole behind its first page (or stays paged),
    // as the window is once it has started; the tests of the start-up itself do not wait.
    void SettleReading();
    // A key or shortcut pressed where the focus is (the reading of a table it opened settled).
    void Press(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier);
    // Opens the table chooser with its shortcut and moves Down entries on with the keys.
    void ChooseTable(int Down);
    // Clicks into the control of Field and types Text over what it shows.
    void TypeInto(const std::string& Field, const std::string& Text);
    // The text of the record form's edit for Field.
    std::string EditText(const std::string& Field) const;
    std::string Status() const { return Form->StatusLine(); }
    // Reads the shown table as the browser reads a big one, a page at a time (small pages, so
    // that the grid's rows come from many of them).
    void ReadPaged(size_t PageSize = 64);

    TTestApplication App;
    TScriptedDialogs Dialogs;
    TBrowserForm* Form = nullptr;
};
