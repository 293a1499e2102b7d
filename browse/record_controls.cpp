// Choosing and placing the record form's controls; nothing of it is made by hand per table.
#include "record_controls.h"

#include "db_controls.h"
#include "db_memo.h"
#include "field.h"
#include "record_store.h"
#include "std_controls.h"

#include <algorithm>

namespace {

// Makes a label and a data-aware control for a table's fields and places them in columns. Build
// refills FItems in field order, choosing each control by lookup, field type and the values read
// so far. Layout then only sets bounds, so it can be run again for another width, and ControlOf
// searches the same list by field name. A field that Build skips has no item, so it takes no place
// in the layout and ControlOf returns null for it.
constexpr int LabelWidth = 120;
constexpr int ControlWidth = 200;
constexpr int ColumnGap = 16;
constexpr int RowHeight = 28;
constexpr int ControlHeight = 23;
constexpr int MemoHeight = 54;

// Whether a text column's values read so far need more than one line.
bool HoldsLineBreaks(const TDataSet* D, const TField* F) {
    const int Col = F->StoreColumn();
    const TRecordStore& S = D->Store();
    if (Col < 0 || static_cast<size_t>(Col) >= S.ColumnCount() ||
        S.ClassOf(static_cast<size_t>(Col)) != TStorageClass::scText) {
        return false;
    }
    // Looks only at the rows now in the store and stops at the first line break; a column without
    // one is read to the end.
    for (size_t Row = 0; Row < S.RowCount(); ++Row) {
        if (!S.IsNull(Row, Col) && S.TextAt(Row, Col).find('\n') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Returns the control's own type, so that Build can go on to set a combo box's list source and
// fields.
template <class T> T* Bound(T* Control, TDataSource* Source, const std::string& Field) {
    Control->SetDataSource(Source);
    Control->SetDataField(Field);
    return Control;
}

} // namespace

void TRecordControls::Build(TComponent* Owner, TWinControl* Parent, const TBrowseTable& Table) {
    // The items hold plain pointers, so emptying the list deletes no control; those belong to
    // their Owner.
    FItems.clear();
    for (int I = 0; I < Table.Table->FieldCount(); ++I) {
        const TField* F = Table.Table->Fields(I);
        if (F->FieldKind() != fkData) {
            continue; // a lookup shows in its key's combo box
        }
        TRecordControl R;
        R.FieldName = F->FieldName();
        const TFieldType Type = F->DataType();
        // Asked before the type, so a foreign-key column gets a combo box whatever its type is.
        if (const TBrowseLookup* L = Table.LookupOf(F->FieldName())) {
            auto* Combo = Bound(new TDBLookupComboBox(Owner), Table.Source, F->FieldName());
            Combo->SetListSource(L->Source);
            Combo->SetKeyField(L->KeyField);
            Combo->SetListField(L->ListField);
            R.Control = Combo;
        } else if (Type == ftBoolean) {
            R.Control = Bound(new TDBCheckBox(Owner), Table.Source, F->FieldName());
        } else if ((Type == ftMemo || Type == ftString) && HoldsLineBreaks(Table.Table, F)) {
            R.Control = Bound(new TDBMemo(Owner), Table.Source, F->FieldName());
            R.Wide = true;
        } else if (Type == ftBlob || Type == ftGraphic || Type == ftBytes) {
            // Leaves before the label is made, so no label stands without a control.
            continue;
        } else {
            R.Control = Bound(new TDBEdit(Owner), Table.Source, F->FieldName());
        }
        R.Control->SetParent(Parent);
        R.Label = new TLabel(Owner);
        R.Label->SetParent(Parent);
        R.Label->SetCaption(LiteralCaption(F->DisplayLabel()));
        R.Label->SetFocusControl(R.Control);
        FItems.push_back(R);
    }
}

int TRecordControls::Layout(int Left, int Top, int Width) const {
    const int CellWidth = LabelWidth + ControlWidth + ColumnGap;
    // The last column needs no gap after it, hence the gap added to Width: a cell takes 336, and a
    // width of 656 gives 672 / 336 = 2 columns. A narrower form still gets one.
    const int Columns = std::max(1, (Width + ColumnGap) / CellWidth);
    const int Ordinary = static_cast<int>(std::count_if(
        FItems.begin(), FItems.end(), [](const TRecordControl& R) { return !R.Wide; }));
    // Rounded up: 7 fields in 3 columns need (7 + 2) / 3 = 3 rows.
    const int Rows = (Ordinary + Columns - 1) / Columns;
    int Bottom = Top;
    int Index = 0;
    for (const TRecordControl& R : FItems) {
        if (R.Wide) {
            continue;
        }
        // Down each column first, so that reading order is top to bottom, then across.
        const int Col = Index / std::max(1, Rows);
        // With 3 rows, the item of index 4 stands in column 1, row 1.
        const int Row = Index % std::max(1, Rows);
        const int X = Left + Col * CellWidth;
        const int Y = Top + Row * RowHeight;
        R.Label->SetBounds(X, Y + 5, LabelWidth - 8, ControlHeight - 6);
        R.Control->SetBounds(X + LabelWidth, Y, ControlWidth, ControlHeight);
        // The last column may be shorter than the others, so the lowest row of all is kept; the
        // memos start below it.
        Bottom = std::max(Bottom, Y + RowHeight);
        ++Index;
    }
    // A second pass, since the memos can be placed only once the ordinary fields have settled
    // Bottom.
    for (const TRecordControl& R : FItems) {
        if (!R.Wide) {
            continue;
        }
        R.Label->SetBounds(Left, Bottom + 5, LabelWidth - 8, ControlHeight - 6);
        // Never narrower than an ordinary control, even if that reaches beyond Width.
        R.Control->SetBounds(Left + LabelWidth, Bottom, std::max(ControlWidth, Width - LabelWidth),
                             MemoHeight);
        Bottom += MemoHeight + 6;
    }
    return Bottom;
}

TWinControl* TRecordControls::ControlOf(const std::string& Name) const {
    for (const TRecordControl& R : FItems) {
        if (R.FieldName == Name) {
            return R.Control;
        }
    }
    return nullptr;
}
