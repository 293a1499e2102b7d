// The grid's cell editor: a control of its own (so it is the screen's active control while a
// cell is typed into), a line edit or, for a lookup column, a list of the lookup values.
#pragma once

#include "controls.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;
class TDBGrid;
class TField;

class TInplaceEdit : public TWinControl {
  public:
    // A line edit, or a list when Field is a lookup field; ParentWidget is the grid's viewport.
    TInplaceEdit(TDBGrid* Grid, QWidget* ParentWidget, TField* Field);
    ~TInplaceEdit() override;

    TDBGrid* Grid() const { return FGrid; }
    TField* EditField() const { return FField; }
    bool IsList() const { return FCombo != nullptr; }
    QLineEdit* LineEdit() const { return FLine; }
    QComboBox* ComboBox() const { return FCombo; }

    // Asked before the user's first change reaches the record (the grid puts the dataset into
    // edit state then, not when the editor opens); false when the record cannot change now.
    std::function<bool()> StartEditing;

    // Shows the field's value of the current record and forgets any change.
    void LoadFromField();
    // Whether the user changed the value since it was loaded or written.
    bool Modified() const;
    // Writes a changed value into the field (for a list: the chosen key into the key field);
    // throws what the field throws, leaving the editor as it is. True when it wrote.
    bool WriteToField();
    std::string Text() const;
    // Records where the editor stands, counted from the grid's corner (Qt places the widget).
    void RecordBounds(int ALeft, int ATop, int AWidth, int AHeight) {
        StoreBounds(ALeft, ATop, AWidth, AHeight);
    }

  private:
    TDBGrid* FGrid;
    TField* FField;
    QLineEdit* FLine = nullptr;
    QComboBox* FCombo = nullptr;
    std::vector<std::string> FKeys; // list: the lookup keys, in list order
    std::string FLoadedText;
    int FLoadedIndex = -1;
};
