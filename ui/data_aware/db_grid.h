// The data grid: one row per visible record, read by record number (only what is visible is
// drawn), columns from its Columns collection or one per field, and a cell editor that is a
// control of its own while a cell is being typed into.
#pragma once

#include "controls.h"
#include "data_source.h"

#include <functional>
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
    // Drops the stored columns: the grid goes back to one column per field.
    void ClearColumns();
    // Call after changing a stored column's settings (FieldName, Visible).
    void ColumnsChanged();

    // The column of the current cell (an index into Columns).
    int SelectedIndex() const;
    void SetSelectedIndex(int V);
    TField* SelectedField() const;

    TFont& TitleFont();
    void TitleFontChanged();

    // A read-only grid opens no cell editor and starts or deletes no record.
    bool ReadOnly() const;
    void SetReadOnly(bool V);

    // The cell editor while a cell is being typed into (null otherwise); it is a control of
    // its own and then Screen->ActiveControl().
    TWinControl* InplaceEditor() const;

    // The text shown in a cell (Row 0-based among records, Col an index into Columns); a NULL
    // cell's text is empty also where the grid shows it as NULL.
    std::string CellText(int Row, int Col) const;
    // Opt-in: a NULL value is shown as "NULL" in the placeholder colour, apart from an empty
    // text, which shows as nothing (off: both show as nothing).
    bool ShowNulls() const;
    void SetShowNulls(bool V);
    // The rows shown (the visible records, a pending new record included).
    int RowCount() const;
    // The row of the current record, -1 when there is none.
    int Row() const;

    // Runs on a click on a column's title (Column: an index into Columns); while one is set the
    // titles are clickable, otherwise they stay as they are.
    void SetOnTitleClick(std::function<void(int Column)> Handler);
    // The platform's sort indicator on the title of Column (an index into Columns), or on none
    // when Column is -1.
    void SetSortMarker(int Column, bool Descending);

    // The cell editor's widget lives in the grid's viewport.
    QWidget* ClientWidget() const override;
    void FontChanged() override;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    struct TPrivate;
    std::unique_ptr<TPrivate> P;
};
