// The private part of TDBGrid, shared by the grid (columns, cursor, API) and its view (keys,
// cell editing, scrolling): the state both work on and the link to the data source.
#pragma once

#include "data_set.h"
#include "data_source.h"
#include "db_grid.h"
#include "db_grid_editor.h"
#include "db_grid_model.h"
#include "field.h"

#include <QTableView>

#include <memory>
#include <vector>

struct TDBGrid::TPrivate {
    class TView;
    class TDelegate;
    class TLink;

    explicit TPrivate(TDBGrid* ASelf);
    ~TPrivate();

    TDBGrid* Self;
    QTableView* View; // a TView, made in db_grid_view.cpp
    TDBGridModel* Model;
    TDelegate* Delegate;
    std::unique_ptr<TLink> Link;
    std::vector<TGridColumn> Columns;
    bool Stored = false;
    std::vector<int> Shown;           // model column -> index into Columns
    std::vector<TField*> BoundFields; // the dataset's fields the columns were built from
    int SelectedIndex = 0;
    int CurrentRow = -1; // the current record's index from 0 (the model's rows are a window)
    TFont TitleFont;
    bool ReadOnly = false;
    TInplaceEdit* Editor = nullptr;
    std::vector<TInplaceEdit*> Retired; // closed editors, freed once their events are over
    bool Syncing = false;               // the view is being moved to the dataset's cursor
    bool RowModified = false;   // a cell of the current record was written since it was entered
    bool CommitPending = false; // the editor's text was refused and is not yet mended
    bool CommitRefused = false;
    bool Refusing = false; // a refusal was shown during the event being handled

    TDataSet* DataSet() const;
    bool CanModify() const;
    bool CanEditColumn(int ModelColumn) const;
    bool StartEdit();
    std::vector<TField*> VisibleFields() const;
    bool FieldsDiffer() const;
    void RebuildColumns();
    void RecordsChanged();
    void SyncCurrent();
    void MoveToRow(int Record);
    // The model's window (db_grid_view.cpp): it holds the rows shown from record Top with a
    // margin either side, moved when it does not (an open cell editor is parked first, and
    // taken back when its record is in the window again).
    void PlaceWindow(int Top);
    // The view's current cell is the current record's when the window holds it, else none.
    void ShowCurrentIndex();
    // Makes Index the view's current cell (none when invalid) without moving the dataset.
    void SelectCell(const QModelIndex& Index);
    int ModelColumnOf(int ColumnIndex) const;

    // A cell editor whose record leaves the window (db_grid_parked_editor.cpp): kept with its
    // text, its focus and its record outside the view's rows, as Qt keeps an editor whose row is
    // scrolled out of sight, so that a scroll never writes nor drops what is being typed.
    TInplaceEdit* Parked = nullptr;
    int ParkedRecord = -1;
    int ParkedColumn = -1; // the model column
    bool Parking = false;  // the view's close of the editor is a park
    void ParkEditor();
    // Hands the parked editor back to the view when the window holds its record.
    void AdoptParkedEditor();
    // The parked editor goes, its text with it (its record was left or posted, or the grid
    // shows other records).
    void DropParkedEditor();
    // The model follows the records as known now and the current row the cursor; an open
    // editor is parked across a move of the window's first row, or Qt would leave it over the
    // row of another record (and write it when the current cell moves).
    void FollowRecords();
    bool Following = false; // the records are being followed: the parked editor stays
    // The cell editor, shown or parked; null when none is open.
    TInplaceEdit* OpenEditor() const { return Editor ? Editor : Parked; }
    TInplaceEdit* EditorOf(const QWidget* Widget) const;
    // The view's own close of an editor (db_grid_view.cpp).
    void CloseEditorWidget(QWidget* Widget);
    void RetireEditor(QWidget* Widget);
    // Editors closed lately, whose second close Qt may still have queued.
    std::vector<QWidget*> ClosedEditors;
    void NoteClosed(QWidget* Editor) {
        ClosedEditors.push_back(Editor);
        if (ClosedEditors.size() > 8) {
            ClosedEditors.erase(ClosedEditors.begin());
        }
    }
    void FreeRetired();
    void ApplyRowHeight();

    // Records read a page at a time (db_grid_reach.cpp): rows are read before they are shown.
    bool Reaching = false; // rows are being read for a scroll or a paint
    void FollowReading();  // the scroll bar's tracking, by how the dataset reads
    void ConnectScrollBar();
    int RowsShown() const;
    // Reads the rows shown from Top; false when one of them lies past the records' end.
    bool RowsRead(int Top);
    // The row count and the scroll bar follow the count as known now.
    void RowsFollowCount();
    // Reads the rows shown from Top (the count followed when they pass the end); the top row
    // to show. May raise EOperationCancelled (nothing changed).
    int ReachRows(int Top);
    void ScrollActionTriggered(int Action);
    void ReadPaintedRows();
};

// --- the link to the data source -----------------------------------------------------------------

class TDBGrid::TPrivate::TLink : public TDataLink {
  public:
    explicit TLink(TPrivate* AGrid) : G(AGrid) {}
    TPrivate* G;

  protected:
    void ActiveChanged() override { G->RebuildColumns(); }
    void LayoutChanged() override {
        if (G->FieldsDiffer()) {
            G->RebuildColumns();
        }
    }
    void DataSetChanged() override { G->RecordsChanged(); }
    void RecordCountChanged() override { G->RecordsChanged(); }
    void DataSetScrolled(int) override { G->SyncCurrent(); }
    void RecordChanged(TField* F) override {
        TDataSet* D = G->DataSet();
        if (F && D && D->State() == dsInsert) {
            G->RowModified = true; // whichever control wrote it
        }
        G->Model->RowChanged(G->CurrentRow);
        TInplaceEdit* E = G->OpenEditor();
        if (E && !E->Modified() && (!F || F == E->EditField())) {
            E->LoadFromField();
        }
    }
    void EditingChanged() override {
        TDataSet* D = G->DataSet();
        if (!D || D->State() == dsBrowse) {
            G->RowModified = false;
        }
        G->Model->IndicatorChanged(G->CurrentRow, G->CurrentRow);
    }
    void UpdateData() override {
        // The record is about to be posted: what is being typed goes into its field first.
        if (G->OpenEditor() && G->OpenEditor()->WriteToField()) {
            G->RowModified = true;
        }
    }
};
