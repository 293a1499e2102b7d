// Sorting the browser's grid by a click on a column's title: ascending, then descending, then
// the table's own order again; the sort combines with a search and is remembered per table.
// A table read whole is sorted in memory, one read a page at a time by the database.
#include "browser_form.h"

#include "browse_settings.h"

#include "data_source.h"
#include "db_grid.h"
#include "field.h"

void TBrowserForm::SortByColumn(int Column) {
    if (!FCurrent.Table || FCurrent.Source->DataSet() != FCurrent.Table) {
        return; // the criteria row is not sorted
    }
    const TField* F = FGrid->Columns(Column).Field();
    if (!F || (F->FieldKind() != fkData && F->FieldKind() != fkLookup)) {
        return;
    }
    // A lookup column sorts by the key it shows a name for.
    const std::string Name = F->FieldKind() == fkLookup ? F->KeyFields() : F->FieldName();
    const bool Same = FCurrent.Table->SortField() == Name;
    if (Same && FCurrent.Table->SortDescending()) {
        ApplySort("", false);
    } else {
        ApplySort(Name, Same);
    }
}

void TBrowserForm::ApplySort(const std::string& Field, bool Descending) {
    if (!FCurrent.Table) {
        return;
    }
    if (!Field.empty() && !FCurrent.Table->FindField(Field)) {
        return; // a column the table no longer has
    }
    // A table read a page at a time is sorted by the database, which reads its pages in
    // that order (the same order as a table read whole sorted in memory). The order it has
    // already (an unsorted table's remembered "no order" when it opens) is not asked again:
    // that would read its first page once more.
    const bool Same = FCurrent.Table->SortField() == Field &&
                      (Field.empty() || FCurrent.Table->SortDescending() == Descending);
    if (!Same) {
        FCurrent.Table->SetSortOrder(Field, Descending);
    }
    ShowSortMarker();
    if (!FRestoring) {
        TBrowseSettings Settings(FSettingsKey, FTableName);
        Settings.SetValue("sort", QString::fromStdString(Field));
        Settings.SetValue("sort descending", Descending);
    }
}

void TBrowserForm::ShowSortMarker() {
    const std::string& Sorted = FCurrent.Table ? FCurrent.Table->SortField() : std::string();
    int Marked = -1;
    if (!Sorted.empty() && FCurrent.Source && FCurrent.Source->DataSet() == FCurrent.Table) {
        for (int C = 0; C < FGrid->ColumnCount() && Marked < 0; ++C) {
            const TField* F = FGrid->Columns(C).Field();
            if (F && F->FieldKind() == fkData && F->FieldName() == Sorted) {
                Marked = C;
            }
        }
    }
    FGrid->SetSortMarker(Marked, FCurrent.Table && FCurrent.Table->SortDescending());
}
