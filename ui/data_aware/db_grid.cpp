// TDBGrid: a QTableView over a model that reads cells by record number; the columns come from
// the stored Columns or one per field, and the current row follows the dataset's cursor both
// ways. The view's keys and cell editing are in db_grid_view.cpp.
#include "db_grid_private.h"

#include "db_control_support.h"
#include "forms.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

std::string TGridColumn::Title() const {
    return FField ? FField->DisplayLabel() : FFieldName;
}

namespace {

// Characters a column shows by default, by field type.
int DefaultChars(const TField* F) {
    if (!F) {
        return 10;
    }
    switch (F->DataType()) {
    case ftString:
        return F->Size() == 0 ? 30 : std::clamp<int>(F->Size(), 4, 30); // 0: any length
    case ftSmallint:
    case ftWord:
        return 6;
    case ftInteger:
    case ftAutoInc:
        return 9;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
        return 19;
    default:
        return 10;
    }
}

} // namespace

// --- the grid's private part ---------------------------------------------------------------------

TDBGrid::TPrivate::~TPrivate() = default;

TDataSet* TDBGrid::TPrivate::DataSet() const {
    return Link->Active() ? Link->DataSet() : nullptr;
}

bool TDBGrid::TPrivate::CanModify() const {
    TDataSet* D = DataSet();
    return D && !ReadOnly && D->CanModify();
}

bool TDBGrid::TPrivate::CanEditColumn(int ModelColumn) const {
    TField* F = Model->ColumnField(ModelColumn);
    return F && CanModify() && F->CanModify();
}

bool TDBGrid::TPrivate::StartEdit() {
    TDataSet* D = DataSet();
    if (!D) {
        return false;
    }
    if (D->State() == dsBrowse) {
        D->Edit();
    }
    return D->State() == dsEdit || D->State() == dsInsert;
}

std::vector<TField*> TDBGrid::TPrivate::VisibleFields() const {
    std::vector<TField*> Fields;
    TDataSet* D = DataSet();
    if (D) {
        for (int I = 0; I < D->FieldCount(); ++I) {
            if (D->Fields(I)->Visible()) {
                Fields.push_back(D->Fields(I));
            }
        }
    }
    return Fields;
}

void TDBGrid::TPrivate::RebuildColumns() {
    TDataSet* D = DataSet();
    BoundFields = VisibleFields();
    if (!Stored) {
        Columns.clear();
        for (TField* F : BoundFields) {
            TGridColumn C;
            C.SetFieldName(F->FieldName());
            C.SetField(F);
            Columns.push_back(C);
        }
    } else {
        for (TGridColumn& C : Columns) {
            C.SetField(D ? D->FindField(C.FieldName()) : nullptr);
        }
    }
    Shown.clear();
    std::vector<TField*> Fields;
    std::vector<QString> Titles;
    for (int I = 0; I < int(Columns.size()); ++I) {
        if (Columns[I].Visible()) {
            Shown.push_back(I);
            Fields.push_back(Columns[I].Field());
            Titles.push_back(DbQ(Columns[I].Title()));
        }
    }
    CurrentRow = -1;
    Model->SetCurrentRow(-1);
    Model->SetBinding(D, Fields, Titles);
    FollowReading();
    const QFontMetrics Cells(View->font());
    const QFontMetrics Heads(View->horizontalHeader()->font());
    for (int C = 0; C < int(Fields.size()); ++C) {
        const int Width = std::max(DefaultChars(Fields[C]) * Cells.averageCharWidth(),
                                   Heads.horizontalAdvance(Titles[C])) +
                          8;
        View->setColumnWidth(C, Width);
    }
    if (SelectedIndex >= int(Columns.size())) {
        SelectedIndex = Columns.empty() ? 0 : int(Columns.size()) - 1;
    }
    SyncCurrent();
}

bool TDBGrid::TPrivate::FieldsDiffer() const {
    if (VisibleFields() != BoundFields) {
        return true;
    }
    TDataSet* D = DataSet();
    for (const TGridColumn& C : Columns) {
        if (C.Field() != (D ? D->FindField(C.FieldName()) : nullptr)) {
            return true;
        }
    }
    return false;
}

void TDBGrid::TPrivate::RecordsChanged() {
    if (FieldsDiffer()) {
        RebuildColumns();
        return;
    }
    FollowRecords();
}

int TDBGrid::TPrivate::ModelColumnOf(int ColumnIndex) const {
    auto It = std::find(Shown.begin(), Shown.end(), ColumnIndex);
    if (It != Shown.end()) {
        return int(It - Shown.begin());
    }
    return Shown.empty() ? -1 : 0;
}

void TDBGrid::TPrivate::SyncCurrent() {
    TDataSet* D = DataSet();
    // As numbered now (a paged table's count may still be on its way): never waits.
    const int Shown = D ? D->ShownRecNo() : 0;
    const int Row = Shown > 0 && Shown <= Model->Records() ? Shown - 1 : -1;
    const int Old = CurrentRow;
    if (Row != Old && Parked && !Following) {
        DropParkedEditor(); // its record was posted (the text with it) or left
    }
    CurrentRow = Row;
    Model->SetCurrentRow(Row);
    Model->IndicatorChanged(Old, Row);
    const int Col = ModelColumnOf(SelectedIndex);
    if (Row < 0 || Col < 0) {
        return;
    }
    if (Row != Old && Model->RowOf(Row) < 0) {
        // A record outside the window: the view goes to it, as it would to any row.
        QScrollBar* Bar = View->verticalScrollBar();
        Bar->setValue(Row < Bar->value() ? Row : Row - RowsShown() + 2);
    }
    const int ModelRow = Model->RowOf(Row);
    if (ModelRow < 0) {
        ShowCurrentIndex();
        return;
    }
    if (View->currentIndex() != Model->index(ModelRow, Col)) {
        SelectCell(Model->index(ModelRow, Col));
    }
    // (Selecting the cell may have moved the window: its row is asked again.)
    if (Row != Old && Model->RowOf(Row) >= 0) {
        View->scrollTo(Model->index(Model->RowOf(Row), Col), QAbstractItemView::EnsureVisible);
    }
}

void TDBGrid::TPrivate::ShowCurrentIndex() {
    const int Row = CurrentRow >= 0 ? Model->RowOf(CurrentRow) : -1;
    const int Col = ModelColumnOf(SelectedIndex);
    const QModelIndex Index = Row >= 0 && Col >= 0 ? Model->index(Row, Col) : QModelIndex();
    if (View->currentIndex() != Index) {
        // The view stays where it is: Qt would scroll to a current cell it is given.
        const bool AutoScroll = View->hasAutoScroll();
        View->setAutoScroll(false);
        SelectCell(Index);
        View->setAutoScroll(AutoScroll);
    }
}

void TDBGrid::TPrivate::SelectCell(const QModelIndex& Index) {
    // Qt's reaction may select a cell again (a window moved inside it): the flag is put back
    // as it was, not cleared.
    const bool Was = Syncing;
    Syncing = true;
    if (Index.isValid()) {
        View->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect);
    } else {
        View->selectionModel()->clear();
    }
    Syncing = Was;
}

void TDBGrid::TPrivate::MoveToRow(int Record) {
    TDataSet* D = DataSet();
    if (!D) {
        return;
    }
    // Leaving the row posts it (the dataset does so before it moves); a refusal keeps the row.
    SafeCall([&] { D->SetShownRecNo(Record + 1); });
    SyncCurrent();
}

void TDBGrid::TPrivate::RetireEditor(QWidget* Widget) {
    if (Editor && Editor->Widget() == Widget) {
        Retired.push_back(Editor);
        Editor = nullptr;
        CommitPending = false;
        // The editor may be inside its own key handler right now; free it afterwards.
        QTimer::singleShot(0, View, [this] { FreeRetired(); });
    } else {
        Widget->deleteLater();
    }
}

void TDBGrid::TPrivate::FreeRetired() {
    std::vector<TInplaceEdit*> Gone;
    Gone.swap(Retired);
    for (TInplaceEdit* E : Gone) {
        delete E;
    }
}

void TDBGrid::TPrivate::ApplyRowHeight() {
    const int Height = QFontMetrics(View->font()).height() + 4;
    View->verticalHeader()->setDefaultSectionSize(Height);
    View->horizontalHeader()->setFixedHeight(
        QFontMetrics(View->horizontalHeader()->font()).height() + 6);
}

// --- TDBGrid
// --------------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* AOwner) : TWinControl(AOwner), P(std::make_unique<TPrivate>(this)) {
    SetWidget(P->View);
    SetColor(clWindow); // the cells; the title row and the indicator keep the button face
    TitleFontChanged();
}

void TDBGrid::SetOnTitleClick(std::function<void(int Column)> Handler) {
    QHeaderView* H = P->View->horizontalHeader();
    QObject::disconnect(H, &QHeaderView::sectionClicked, nullptr, nullptr);
    H->setSectionsClickable(static_cast<bool>(Handler));
    // A title click is the handler's alone: it selects no column of cells.
    QObject::disconnect(H, &QHeaderView::sectionPressed, P->View, nullptr);
    QObject::disconnect(H, &QHeaderView::sectionEntered, P->View, nullptr);
    if (Handler) {
        QObject::connect(H, &QHeaderView::sectionClicked, H, [this, Handler](int Section) {
            if (Section >= 0 && Section < int(P->Shown.size())) {
                SafeCall([&] { Handler(P->Shown[size_t(Section)]); });
            }
        });
    }
}

void TDBGrid::SetSortMarker(int Column, bool Descending) {
    QHeaderView* H = P->View->horizontalHeader();
    const auto It = std::find(P->Shown.begin(), P->Shown.end(), Column);
    H->setSortIndicatorShown(Column >= 0 && It != P->Shown.end());
    if (Column >= 0 && It != P->Shown.end()) {
        H->setSortIndicator(int(It - P->Shown.begin()),
                            Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

TDBGrid::~TDBGrid() {
    BeginDestroy();
    for (TInplaceEdit** E : {&P->Editor, &P->Parked}) {
        if (*E) {
            // Qt forgets an editor whose widget is destroyed.
            P->Retired.push_back(*E);
            *E = nullptr;
        }
    }
    P->FreeRetired();
    P->Link->SetDataSource(nullptr);
}

TDataSource* TDBGrid::DataSource() const {
    return P->Link->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* V) {
    if (V) {
        FreeNotification(V);
    }
    P->Link->SetDataSource(V); // the link's events rebuild the columns
}

int TDBGrid::ColumnCount() const {
    return int(P->Columns.size());
}

TGridColumn& TDBGrid::Columns(int Index) {
    return P->Columns.at(Index);
}

const TGridColumn& TDBGrid::Columns(int Index) const {
    return P->Columns.at(Index);
}

void TDBGrid::AddColumn(const std::string& FieldName) {
    if (!P->Stored) {
        P->Stored = true;
        P->Columns.clear();
    }
    TGridColumn C;
    C.SetFieldName(FieldName);
    P->Columns.push_back(C);
    P->RebuildColumns();
}

bool TDBGrid::HasStoredColumns() const {
    return P->Stored;
}

void TDBGrid::ClearColumns() {
    P->Stored = false;
    P->Columns.clear();
    P->RebuildColumns();
}

void TDBGrid::ColumnsChanged() {
    P->RebuildColumns();
}

int TDBGrid::SelectedIndex() const {
    return P->SelectedIndex;
}

void TDBGrid::SetSelectedIndex(int V) {
    if (V < 0 || V >= ColumnCount()) {
        return;
    }
    P->SelectedIndex = V;
    const int Col = P->ModelColumnOf(V);
    const int Row = P->CurrentRow >= 0 ? P->Model->RowOf(P->CurrentRow) : -1;
    if (Row >= 0 && Col >= 0) {
        P->SelectCell(P->Model->index(Row, Col));
    }
}

TField* TDBGrid::SelectedField() const {
    return P->SelectedIndex < ColumnCount() ? P->Columns[P->SelectedIndex].Field() : nullptr;
}

TFont& TDBGrid::TitleFont() {
    return P->TitleFont;
}

void TDBGrid::TitleFontChanged() {
    const QFont F = FontToQFont(P->TitleFont);
    QHeaderView* H = P->View->horizontalHeader();
    H->setFont(F);
    QPalette Pal = H->palette();
    Pal.setColor(QPalette::ButtonText, ColorToQColor(P->TitleFont.Color));
    H->setPalette(Pal);
    P->Model->SetTitleFont(F);
    P->ApplyRowHeight();
}

bool TDBGrid::ReadOnly() const {
    return P->ReadOnly;
}

void TDBGrid::SetReadOnly(bool V) {
    P->ReadOnly = V;
}

TWinControl* TDBGrid::InplaceEditor() const {
    return P->OpenEditor();
}

std::string TDBGrid::CellText(int Row, int Col) const {
    TDataSet* D = P->DataSet();
    if (!D || Col < 0 || Col >= ColumnCount() || !P->Columns[Col].Field()) {
        return std::string();
    }
    return D->TextAt(Row + 1, P->Columns[Col].Field());
}

bool TDBGrid::ShowNulls() const {
    return P->Model->ShowNulls();
}

void TDBGrid::SetShowNulls(bool V) {
    P->Model->SetShowNulls(V);
}

int TDBGrid::RowCount() const {
    return P->Model->Records();
}

int TDBGrid::Row() const {
    return P->CurrentRow;
}

QWidget* TDBGrid::ClientWidget() const {
    return P->View->viewport();
}

void TDBGrid::FontChanged() {
    TWinControl::FontChanged();
    // The title row keeps its own font.
    P->View->horizontalHeader()->setFont(FontToQFont(P->TitleFont));
    P->ApplyRowHeight();
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}
