// The record form of the browser, built at run time from a table's fields: a label and a
// data-aware control per field, chosen by type, laid out in columns that fit the width given.
// Text of any declared length gets a one-line edit; only text holding line breaks a memo.
#pragma once

#include "browse_table.h"

#include <string>
#include <vector>

class TComponent;
class TLabel;
class TWinControl;

struct TRecordControl {
    std::string FieldName;
    TLabel* Label = nullptr;
    TWinControl* Control = nullptr;
    bool Wide = false; // text in several lines: a memo across the whole width
};

class TRecordControls {
  public:
    // Creates the controls for Table's data fields on Parent, owned by Owner: an edit, a memo
    // for text whose read values hold a line break, a check box for Booleans, a lookup combo
    // box for a foreign-key column; binary fields get none.
    void Build(TComponent* Owner, TWinControl* Parent, const TBrowseTable& Table);
    // Places the controls from (Left, Top) across Width: as many columns of ordinary fields as
    // fit, then the memos across the whole width. Returns the bottom of the last one.
    int Layout(int Left, int Top, int Width) const;
    const std::vector<TRecordControl>& Items() const { return FItems; }
    // The control that edits field Name, or null.
    TWinControl* ControlOf(const std::string& Name) const;

  private:
    std::vector<TRecordControl> FItems;
};
