// TDBGrid's view: typing opens a cell editor of its own that writes only what was changed, the
// keys of the platform's grid start, cancel and delete records, and rows scroll whole.
#include "db_control_support.h"
#include "db_grid_private.h"
#include "dialogs.h"
#include "forms.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

// --- the cell editor's delegate ----------------------------------------------------------------

class TDBGrid::TPrivate::TDelegate : public QStyledItemDelegate {
  public:
    explicit TDelegate(TPrivate* AGrid) : G(AGrid) {}
    TPrivate* G;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                          const QModelIndex& Index) const override {
        if (G->Parked && G->ParkedColumn == Index.column() &&
            G->ParkedRecord == G->Model->RecordOf(Index.row())) {
            // The editor parked while its record was outside the window comes back as it was.
            TInplaceEdit* E = G->Parked;
            G->Parked = nullptr;
            G->Editor = E;
            G->ClosedEditors.erase(
                std::remove(G->ClosedEditors.begin(), G->ClosedEditors.end(), E->Widget()),
                G->ClosedEditors.end());
            return E->Widget();
        }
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
        if (G->Parking && G->Editor && G->Editor->Widget() == Editor) {
            G->Parked = G->Editor;
            G->Editor = nullptr;
            return;
        }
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

    // While the scroll bar is set in the window's rows (Qt's own layout and scrolling work in
    // the model's rows) its moves are not the user's.
    bool InWindowRows = false;

    // The scroll bar ranges over the records; Qt's layout sets it over the window's rows and
    // it is brought back to the records here.
    template <class TFn> void WithBarInWindowRows(TFn&& Fn) {
        if (InWindowRows) {
            Fn(); // Qt's layout inside its scrolling: the bar is in window rows already
            return;
        }
        QScrollBar* Bar = verticalScrollBar();
        const int Base = G->Model->Base();
        const int Outside = G->Model->Records() - G->Model->Rows();
        const int Top = Bar->value();
        InWindowRows = true;
        Bar->setRange(0, std::max(0, Bar->maximum() - Outside));
        Bar->setValue(Top - Base);
        Fn();
        const int WindowTop = Bar->value();
        Bar->setRange(0, Bar->maximum() + G->Model->Records() - G->Model->Rows());
        Bar->setValue(G->Model->Base() + WindowTop);
        InWindowRows = false;
        ShowTop();
    }
    // The window holds the rows shown from the scroll bar's record, and the header is placed
    // at it.
    void ShowTop() {
        QScrollBar* Bar = verticalScrollBar();
        G->PlaceWindow(Bar->value());
        QHeaderView* Rows = verticalHeader();
        const int Top = Bar->value() - G->Model->Base();
        if (Top >= 0 && Top < Rows->count()) {
            const int Offset = Rows->sectionPosition(Rows->logicalIndex(Top));
            if (Rows->offset() != Offset) {
                Rows->setOffset(Offset);
                viewport()->update();
                updateEditorGeometries();
            }
        }
    }

  protected:
    // Qt scrolled to the end aligns the last row with the bottom edge and cuts the top row;
    // the platform's grid shows whole rows from the top, the space below the last one empty.
    void scrollContentsBy(int DX, int DY) override {
        if (InWindowRows) {
            QTableView::scrollContentsBy(DX, DY);
            return;
        }
        if (DX != 0) {
            QTableView::scrollContentsBy(DX, 0);
        }
        if (DY != 0) {
            ShowTop();
        }
    }
    void paintEvent(QPaintEvent* E) override {
        G->ReadPaintedRows();
        QTableView::paintEvent(E);
    }
    void updateGeometries() override {
        WithBarInWindowRows([this] { QTableView::updateGeometries(); });
    }
    void scrollTo(const QModelIndex& Index, ScrollHint Hint) override {
        WithBarInWindowRows([&] { QTableView::scrollTo(Index, Hint); });
    }

    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override {
        // Taken before Qt's reaction, which may move the window (each row another record).
        const bool Syncing = G->Syncing;
        const int Record = Current.isValid() ? G->Model->RecordOf(Current.row()) : -1;
        if (Current.isValid() && Current.column() < int(G->Shown.size())) {
            G->SelectedIndex = G->Shown[Current.column()]; // before a window moved in it selects
        }
        G->CommitRefused = false;
        QTableView::currentChanged(Current, Previous);
        if (G->CommitRefused) {
            // The cell's text was refused: the editor stays, and so does the current cell.
            G->CommitRefused = false;
            if (Previous.isValid() && !Syncing) {
                G->SelectCell(Previous);
            }
            return;
        }
        if (Syncing || Record < 0) {
            return;
        }
        if (Record != G->CurrentRow) {
            G->MoveToRow(Record);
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
        TInplaceEdit* E = G->EditorOf(Editor);
        if (!E) {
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
            if (E->WriteToField()) {
                G->RowModified = true;
            }
            G->CommitPending = false;
        } catch (const std::exception& Error) {
            G->CommitPending = true;
            G->CommitRefused = true;
            G->Refusing = true;
            DbShowError(Error, this);
            QTimer::singleShot(0, this, [G = G] { G->Refusing = false; });
        }
    }

  public:
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override {
        if (G->Parking) {
            QTableView::closeEditor(Editor, Hint); // the editor is kept (destroyEditor)
            return;
        }
        // Return closes the editor at once and Qt posts a second close for the same editor;
        // that one has nothing left to close.
        if (std::find(G->ClosedEditors.begin(), G->ClosedEditors.end(), Editor) !=
            G->ClosedEditors.end()) {
            return;
        }
        // A refused text keeps its editor open until it is mended or dropped (Escape).
        if (Hint == QAbstractItemDelegate::RevertModelCache) {
            G->CommitPending = false;
        } else if (G->CommitPending && G->EditorOf(Editor)) {
            Editor->setFocus(Qt::OtherFocusReason);
            if (QLineEdit* Line = G->EditorOf(Editor)->LineEdit()) {
                Line->selectAll();
            }
            return;
        }
        if (G->Parked && G->Parked->Widget() == Editor) {
            G->DropParkedEditor(); // not among the view's editors: it goes by itself
            if (Hint == QAbstractItemDelegate::EditNextItem ||
                Hint == QAbstractItemDelegate::EditPreviousItem) {
                // Tab goes on to the cell beside, as Qt does for its own editors.
                verticalScrollBar()->setValue(NearCurrentTop());
                const QPersistentModelIndex Beside(moveCursor(
                    Hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                    Qt::NoModifier));
                if (Beside.isValid()) {
                    selectionModel()->setCurrentIndex(Beside, QItemSelectionModel::ClearAndSelect);
                    if (model()->flags(Beside) & Qt::ItemIsEditable) {
                        QTableView::edit(Beside);
                    }
                }
            }
            return;
        }
        G->NoteClosed(Editor);
        QTableView::closeEditor(Editor, Hint);
    }

  protected:
    // A key with the current record outside the window brings the window to it; a key that
    // then neither moves the record nor scrolls to it puts the view back where it was, as
    // over rows of every record (Qt shows the current row only when a key moves to it).
    void keyPressEvent(QKeyEvent* E) override {
        QScrollBar* Bar = verticalScrollBar();
        const int Was = Bar->value();
        int Brought = -1;
        HandleKey(E, Brought);
        if (Brought >= 0 && Bar->value() == Brought && Was != Brought) {
            Bar->setValue(Was);
        }
    }

    void HandleKey(QKeyEvent* E, int& Brought) {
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
        if (!BringWindowFor(E, Mods, Brought)) {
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
                const bool AtLast = G->CurrentRow < 0 || G->CurrentRow >= G->Model->Records() - 1;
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
        case Qt::Key_Home:
        case Qt::Key_End:
            if (Mods == Qt::ControlModifier && D->ReadsInPages() && EndCellEdit()) {
                // The first or last record by the dataset's own move: read from that end,
                // whatever the rows estimated before the count is known.
                SafeCall([&] { E->key() == Qt::Key_Home ? D->First() : D->Last(); });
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

    // A key moves from the current record, or to an end of the records: the window goes there
    // first when it does not hold it; false when the cell editor's text was refused. Brought:
    // the top row set to bring the current record into the window, else -1.
    bool BringWindowFor(QKeyEvent* E, Qt::KeyboardModifiers Mods, int& Brought) {
        if (G->Model->Rows() == G->Model->Records()) {
            return true; // the window holds every record
        }
        switch (E->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
            return true;
        default:
            break;
        }
        QScrollBar* Bar = verticalScrollBar();
        // (Records read in pages go to an end by the dataset's own move.)
        const bool ToEnd = Mods == Qt::ControlModifier && !G->DataSet()->ReadsInPages() &&
                           (E->key() == Qt::Key_Home || E->key() == Qt::Key_End);
        int Top = Bar->value();
        if (ToEnd) {
            Top = E->key() == Qt::Key_Home ? 0 : Bar->maximum();
        } else if (G->CurrentRow >= 0 && G->Model->RowOf(G->CurrentRow) < 0) {
            Top = NearCurrentTop();
            Brought = Top;
        }
        if (Top != Bar->value()) {
            const int Was = Bar->value();
            Bar->setValue(Top);
            if (Bar->value() != Top || G->Model->RowOf(Top) < 0) {
                Bar->setValue(Was);
                return false;
            }
        }
        G->ShowCurrentIndex();
        return true;
    }

    // A top row that brings the current record into the window out of sight, on the side where
    // the rows shown are and farther than a page: Qt's move from it and its scroll to the row
    // reached land as over rows of every record.
    int NearCurrentTop() {
        QScrollBar* Bar = verticalScrollBar();
        const int Beyond = 2 * G->RowsShown();
        return std::clamp(G->CurrentRow < Bar->value() ? G->CurrentRow + Beyond
                                                       : G->CurrentRow - Beyond,
                          0, Bar->maximum());
    }

  public:
    // Writes and closes the cell editor before a key acts on the record; false when the
    // text was refused (the editor stays).
    bool EndCellEdit() {
        if (!G->OpenEditor()) {
            return true;
        }
        QWidget* W = G->OpenEditor()->Widget();
        G->CommitRefused = false;
        commitData(W);
        if (G->CommitRefused) {
            closeEditor(W, QAbstractItemDelegate::NoHint); // keeps it, refocused
            return false;
        }
        closeEditor(W, QAbstractItemDelegate::NoHint);
        return true;
    }

  protected:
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
        if (D && D->State() == dsInsert && !G->RowModified && !G->OpenEditor()) {
            SafeCall([&] { D->Cancel(); });
        }
    }
};

// --- the window of rows ----------------------------------------------------------------------

void TDBGrid::TPrivate::CloseEditorWidget(QWidget* Widget) {
    static_cast<TView*>(View)->closeEditor(Widget, QAbstractItemDelegate::NoHint);
}

void TDBGrid::TPrivate::PlaceWindow(int Top) {
    const int Records = Model->Records();
    const int Rows = Model->Rows();
    const int Base = Model->Base();
    // A margin of many pages: a page key or a wheel turn stays inside the window.
    const int Margin = TDBGridModel::WindowRows / 4;
    const int Shown = RowsShown();
    const bool HoldsAbove = Base == 0 || Top - Margin >= Base;
    const bool HoldsBelow = Base + Rows >= Records || Top + Shown + Margin <= Base + Rows;
    if (HoldsAbove && HoldsBelow) {
        return;
    }
    // Each row shows another record once the window moves: an open cell editor is parked,
    // never written to its field by a scroll.
    if (Editor) {
        ParkEditor();
    }
    Model->SetBase(Top + Shown / 2 - TDBGridModel::WindowRows / 2);
    ShowCurrentIndex();
    AdoptParkedEditor();
}

// --- the view's setup ---------------------------------------------------------------------------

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
    // Whole rows, as ShowTop reads the scroll bar.
    View->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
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
    ConnectScrollBar();
    // Other records or fields: a parked editor's record is no longer the one it was typed for.
    QObject::connect(Model, &QAbstractItemModel::modelAboutToBeReset, View,
                     [this] { DropParkedEditor(); });
}
