// TDBGrid: a QTableView over a model that reads cells by record number; the current row
// follows the dataset's cursor both ways, typing opens a cell editor of its own, and the keys
// of the platform's grid start, cancel and delete records.
#include "db_grid.h"

#include "data_set.h"
#include "db_control_support.h"
#include "db_grid_editor.h"
#include "db_grid_model.h"
#include "dialogs.h"
#include "field.h"
#include "forms.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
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
        return std::clamp<int>(F->Size(), 4, 30);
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

struct TDBGrid::TPrivate {
    class TView;
    class TDelegate;
    class TLink;

    explicit TPrivate(TDBGrid* ASelf);
    ~TPrivate();

    TDBGrid* Self;
    TView* View;
    TDBGridModel* Model;
    TDelegate* Delegate;
    std::unique_ptr<TLink> Link;
    std::vector<TGridColumn> Columns;
    bool Stored = false;
    std::vector<int> Shown;           // model column -> index into Columns
    std::vector<TField*> BoundFields; // the dataset's fields the columns were built from
    int SelectedIndex = 0;
    int CurrentRow = -1;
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
    void MoveToRow(int Row);
    int ModelColumnOf(int ColumnIndex) const;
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
    void DataSetScrolled(int) override { G->SyncCurrent(); }
    void RecordChanged(TField* F) override {
        TDataSet* D = G->DataSet();
        if (F && D && D->State() == dsInsert) {
            G->RowModified = true; // whichever control wrote it
        }
        G->Model->RowChanged(G->CurrentRow);
        if (G->Editor && !G->Editor->Modified() && (!F || F == G->Editor->EditField())) {
            G->Editor->LoadFromField();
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
        if (G->Editor && G->Editor->WriteToField()) {
            G->RowModified = true;
        }
    }
};

// --- the cell editor's delegate ----------------------------------------------------------------

class TDBGrid::TPrivate::TDelegate : public QStyledItemDelegate {
  public:
    explicit TDelegate(TPrivate* AGrid) : G(AGrid) {}
    TPrivate* G;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                          const QModelIndex& Index) const override {
        if (!G->CanEditColumn(Index.column())) {
            // A result that cannot be changed says so when typed into, as the platform's grid
            // does: the dataset's Edit refuses with its message.
            TDataSet* D = G->DataSet();
            if (D && !G->ReadOnly && !D->CanModify() && D->State() == dsBrowse) {
                SafeCall([&] { D->Edit(); });
            }
            return nullptr;
        }
        auto* E = new TInplaceEdit(G->Self, Parent, G->Model->ColumnField(Index.column()));
        // Opening the editor changes nothing; the record goes into edit state with the first
        // change, as the platform's grid does, so looking at a cell never writes the record.
        E->StartEditing = [G = G] {
            bool Editing = false;
            SafeCall([&] { Editing = G->StartEdit(); });
            return Editing;
        };
        G->Editor = E;
        G->ClosedEditors.erase(
            std::remove(G->ClosedEditors.begin(), G->ClosedEditors.end(), E->Widget()),
            G->ClosedEditors.end());
        G->CommitPending = false;
        if (QComboBox* Combo = E->ComboBox()) {
            // A choice from the list is written at once, as the platform's lookup list does.
            QObject::connect(Combo, &QComboBox::activated, Combo, [this, W = E->Widget()] {
                emit const_cast<TDelegate*>(this)->commitData(W);
            });
        }
        return E->Widget();
    }
    void setEditorData(QWidget* Editor, const QModelIndex&) const override {
        if (G->Editor && G->Editor->Widget() == Editor && !G->Editor->Modified()) {
            G->Editor->LoadFromField();
        }
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {
        // The view's commitData writes the field itself, so that a refusal can keep the editor.
    }
    void destroyEditor(QWidget* Editor, const QModelIndex&) const override {
        G->RetireEditor(Editor);
    }
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const override {
        QStyledItemDelegate::updateEditorGeometry(Editor, Option, Index);
        if (G->Editor && G->Editor->Widget() == Editor) {
            const QPoint InGrid = Editor->parentWidget()->mapTo(G->Self->Widget(), Editor->pos());
            G->Editor->RecordBounds(InGrid.x(), InGrid.y(), Editor->width(), Editor->height());
        }
    }
};

// --- the view
// --------------------------------------------------------------------------------------

class TDBGrid::TPrivate::TView : public QTableView {
  public:
    explicit TView(TPrivate* AGrid) : G(AGrid) {}
    TPrivate* G;

  protected:
    // Qt scrolled to the end aligns the last row with the bottom edge and cuts the top row;
    // the platform's grid shows whole rows from the top, the space below the last one empty.
    void scrollContentsBy(int DX, int DY) override {
        QTableView::scrollContentsBy(DX, DY);
        KeepTopRowWhole();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        KeepTopRowWhole();
    }
    void KeepTopRowWhole() {
        QHeaderView* Rows = verticalHeader();
        const int Top = verticalScrollBar()->value();
        if (Top < 0 || Top >= Rows->count()) {
            return;
        }
        const int Offset = Rows->sectionPosition(Rows->logicalIndex(Top));
        if (Rows->offset() != Offset) {
            Rows->setOffset(Offset);
            viewport()->update();
            updateEditorGeometries();
        }
    }

    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override {
        G->CommitRefused = false;
        QTableView::currentChanged(Current, Previous);
        if (G->CommitRefused) {
            // The cell's text was refused: the editor stays, and so does the current cell.
            G->CommitRefused = false;
            if (Previous.isValid() && !G->Syncing) {
                G->Syncing = true;
                selectionModel()->setCurrentIndex(Previous, QItemSelectionModel::ClearAndSelect);
                G->Syncing = false;
            }
            return;
        }
        if (Current.isValid() && Current.column() < int(G->Shown.size())) {
            G->SelectedIndex = G->Shown[Current.column()];
        }
        if (G->Syncing || !Current.isValid()) {
            return;
        }
        if (Current.row() != G->CurrentRow) {
            G->MoveToRow(Current.row());
        }
    }

    // A key that the column's field cannot hold opens no editor (it would only be refused).
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override {
        if (Trigger == AnyKeyPressed && Event && Event->type() == QEvent::KeyPress &&
            !KeyFitsField(static_cast<QKeyEvent*>(Event), G->Model->ColumnField(Index.column()))) {
            return false;
        }
        return QTableView::edit(Index, Trigger, Event);
    }

    void commitData(QWidget* Editor) override {
        if (!G->Editor || G->Editor->Widget() != Editor) {
            return;
        }
        if (G->Refusing) {
            // One move can ask for the text several times (the focus, then the current cell);
            // the refusal is shown once.
            G->CommitPending = true;
            G->CommitRefused = true;
            return;
        }
        try {
            if (G->Editor->WriteToField()) {
                G->RowModified = true;
            }
            G->CommitPending = false;
        } catch (const std::exception& E) {
            G->CommitPending = true;
            G->CommitRefused = true;
            G->Refusing = true;
            DbShowError(E, this);
            QTimer::singleShot(0, this, [G = G] { G->Refusing = false; });
        }
    }

    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override {
        // Return closes the editor at once and Qt posts a second close for the same editor;
        // that one has nothing left to close.
        if (std::find(G->ClosedEditors.begin(), G->ClosedEditors.end(), Editor) !=
            G->ClosedEditors.end()) {
            return;
        }
        // A refused text keeps its editor open until it is mended or dropped (Escape).
        if (Hint == QAbstractItemDelegate::RevertModelCache) {
            G->CommitPending = false;
        } else if (G->CommitPending && G->Editor && G->Editor->Widget() == Editor) {
            Editor->setFocus(Qt::OtherFocusReason);
            if (QLineEdit* Line = G->Editor->LineEdit()) {
                Line->selectAll();
            }
            return;
        }
        G->NoteClosed(Editor);
        QTableView::closeEditor(Editor, Hint);
    }

    void keyPressEvent(QKeyEvent* E) override {
        TDataSet* D = G->DataSet();
        const Qt::KeyboardModifiers Mods =
            E->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!D) {
            QTableView::keyPressEvent(E);
            return;
        }
        const bool RecordKey =
            (Mods == Qt::NoModifier &&
             (E->key() == Qt::Key_Insert || E->key() == Qt::Key_Down || E->key() == Qt::Key_Up)) ||
            (Mods == Qt::ControlModifier && E->key() == Qt::Key_Delete);
        if (RecordKey && !EndCellEdit()) {
            E->accept();
            return;
        }
        switch (E->key()) {
        case Qt::Key_Insert:
            if (Mods == Qt::NoModifier) {
                if (G->CanModify()) {
                    SafeCall([&] { D->Insert(); });
                }
                E->accept();
                return;
            }
            break;
        case Qt::Key_Delete:
            if (Mods == Qt::ControlModifier) {
                if (G->CanModify() && !D->IsEmpty() &&
                    MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel) {
                    SafeCall([&] { D->Delete(); });
                }
                E->accept();
                return;
            }
            break;
        case Qt::Key_Down:
            if (Mods == Qt::NoModifier) {
                const bool AtLast = G->CurrentRow < 0 || G->CurrentRow >= G->Model->Rows() - 1;
                if (AtLast) {
                    // Past the last row a new record starts; an untouched new record stays.
                    if (!(D->State() == dsInsert && !G->RowModified) && G->CanModify()) {
                        SafeCall([&] { D->Append(); });
                    }
                    E->accept();
                    return;
                }
            }
            break;
        case Qt::Key_Up:
            if (Mods == Qt::NoModifier && D->State() == dsInsert && !G->RowModified) {
                SafeCall([&] { D->Cancel(); });
                E->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            if (Mods == Qt::NoModifier && (D->State() == dsEdit || D->State() == dsInsert)) {
                SafeCall([&] { D->Cancel(); });
                E->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (state() != EditingState && currentIndex().isValid()) {
                edit(currentIndex(), EditKeyPressed, E);
                E->accept();
                return;
            }
            break;
        default:
            break;
        }
        QTableView::keyPressEvent(E);
    }

    // Writes and closes the cell editor before a key acts on the record; false when the
    // text was refused (the editor stays).
    bool EndCellEdit() {
        if (!G->Editor) {
            return true;
        }
        QWidget* W = G->Editor->Widget();
        G->CommitRefused = false;
        commitData(W);
        if (G->CommitRefused) {
            closeEditor(W, QAbstractItemDelegate::NoHint); // keeps it, refocused
            return false;
        }
        closeEditor(W, QAbstractItemDelegate::NoHint);
        return true;
    }

    void focusOutEvent(QFocusEvent* E) override {
        QTableView::focusOutEvent(E);
        if (E->reason() == Qt::ActiveWindowFocusReason || E->reason() == Qt::PopupFocusReason) {
            return;
        }
        QWidget* Now = QApplication::focusWidget();
        if (Now && isAncestorOf(Now)) {
            return; // the cell editor took it
        }
        // Leaving the grid drops a new record that nothing was typed into.
        TDataSet* D = G->DataSet();
        if (D && D->State() == dsInsert && !G->RowModified && !G->Editor) {
            SafeCall([&] { D->Cancel(); });
        }
    }
};

// --- the grid's private part ---------------------------------------------------------------------

TDBGrid::TPrivate::TPrivate(TDBGrid* ASelf)
    : Self(ASelf), View(new TView(this)), Model(new TDBGridModel(View)),
      Delegate(new TDelegate(this)), Link(std::make_unique<TLink>(this)) {
    Delegate->setParent(View);
    View->setModel(Model);
    View->setItemDelegate(Delegate);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setSelectionBehavior(QAbstractItemView::SelectItems);
    View->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    View->setWordWrap(false);
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerItem); // whole rows, as KeepTopRowWhole reads it
    View->setCornerButtonEnabled(false);
    QHeaderView* H = View->horizontalHeader();
    H->setSectionsClickable(false);
    H->setHighlightSections(false);
    H->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* V = View->verticalHeader();
    V->setSectionResizeMode(QHeaderView::Fixed);
    V->setSectionsClickable(false);
    V->setHighlightSections(false);
    V->setMinimumSectionSize(1);
    V->setFixedWidth(12);
    V->setDefaultAlignment(Qt::AlignCenter);
}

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
    Model->RecordsChanged();
    SyncCurrent();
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
    const int Row = D && D->RecNo() > 0 && D->RecNo() <= Model->Rows() ? D->RecNo() - 1 : -1;
    const int Old = CurrentRow;
    CurrentRow = Row;
    Model->SetCurrentRow(Row);
    Model->IndicatorChanged(Old, Row);
    const int Col = ModelColumnOf(SelectedIndex);
    if (Row < 0 || Col < 0) {
        return;
    }
    const QModelIndex Index = Model->index(Row, Col);
    if (View->currentIndex() != Index) {
        Syncing = true;
        View->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect);
        Syncing = false;
    }
    if (Row != Old) {
        View->scrollTo(Index, QAbstractItemView::EnsureVisible);
    }
}

void TDBGrid::TPrivate::MoveToRow(int Row) {
    TDataSet* D = DataSet();
    if (!D) {
        return;
    }
    // Leaving the row posts it (the dataset does so before it moves); a refusal keeps the row.
    SafeCall([&] { D->SetRecNo(Row + 1); });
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

TDBGrid::~TDBGrid() {
    BeginDestroy();
    if (P->Editor) {
        // Qt forgets an editor whose widget is destroyed.
        P->Retired.push_back(P->Editor);
        P->Editor = nullptr;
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
    if (P->CurrentRow >= 0 && Col >= 0) {
        P->Syncing = true;
        P->View->selectionModel()->setCurrentIndex(P->Model->index(P->CurrentRow, Col),
                                                   QItemSelectionModel::ClearAndSelect);
        P->Syncing = false;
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
    return P->Editor;
}

std::string TDBGrid::CellText(int Row, int Col) const {
    TDataSet* D = P->DataSet();
    if (!D || Col < 0 || Col >= ColumnCount() || !P->Columns[Col].Field()) {
        return std::string();
    }
    return D->TextAt(Row + 1, P->Columns[Col].Field());
}

int TDBGrid::RowCount() const {
    return P->Model->Rows();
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
