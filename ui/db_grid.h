// The data grid: one row per visible record, read by record number (only what is visible is
// drawn), columns from its Columns collection or one per field, and a cell editor that is a
// control of its own while a cell is being typed into.
#pragma once

#include "controls.h"
#include "data_source.h"

#include <memory>
#include <string>
#include <vector>

class TField;


class TGridColumn {
public:
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& V) { FFieldName = V; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    // The field of the grid's dataset bound by name, or null.
    TField* Field() const { return FField; }
    void SetField(TField* F) { FField = F; }
    // The title: the field's display label, or the field name.
    std::string Title() const;

private:
    std::string FFieldName;
    bool FVisible = true;
    TField* FField = nullptr;
};

class TDBGrid : public TWinControl {
public:
    explicit TDBGrid(TComponent* AOwner);
    ~TDBGrid() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* V);

    // Stored columns (from a form file); when there are none, one column per visible field,
    // rebuilt when the dataset's fields change.
    int ColumnCount() const;
    TGridColumn& Columns(int Index);
    const TGridColumn& Columns(int Index) const;
    void AddColumn(const std::string& FieldName); // a stored column
    bool HasStoredColumns() const;

    // The column of the current cell (0-based).
    int SelectedIndex() const;
    void SetSelectedIndex(int V);
    TField* SelectedField() const;

    TFont& TitleFont();
    void TitleFontChanged();

    // The cell editor while a cell is being typed into (null otherwise); it is a control of
    // its own and then Screen->ActiveControl().
    TWinControl* InplaceEditor() const;

    // The text shown in a cell (Row 0-based among records).
    std::string CellText(int Row, int Col) const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};
