// TDBGrid's cell editor while its record is outside the view's window of rows: parked out of
// sight with its text and focus, as Qt keeps an editor whose row is scrolled away, and handed
// back to the view when the window holds the record again.
#include "db_grid_private.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

TInplaceEdit* TDBGrid::TPrivate::EditorOf(const QWidget* Widget) const {
    for (TInplaceEdit* E : {Editor, Parked}) {
        if (E && E->Widget() == Widget) {
            return E;
        }
    }
    return nullptr;
}

void TDBGrid::TPrivate::ParkEditor() {
    TInplaceEdit* E = Editor;
    QWidget* W = E->Widget();
    const QWidget* Focus = QApplication::focusWidget();
    const bool HadFocus = Focus && (Focus == W || W->isAncestorOf(Focus));
    // The editor is the current cell's: its record is the current one.
    ParkedRecord = CurrentRow;
    ParkedColumn = View->currentIndex().column();
    Parking = true;
    CloseEditorWidget(W); // the view lets it go; destroyEditor keeps it as the parked one
    Parking = false;
    if (Parked != E) {
        return;
    }
    // Outside the viewport's visible part, so that it stays a shown widget that keeps the
    // focus (what is typed goes on into it); the delegate's filter still ends it on Return,
    // Tab, or when the focus leaves.
    W->move(-W->width() - 16, -W->height() - 16);
    W->installEventFilter(View->itemDelegate());
    W->show();
    if (HadFocus) {
        W->setFocus(Qt::OtherFocusReason);
    }
}

void TDBGrid::TPrivate::FollowRecords() {
    const bool Park = Editor && Model->RecordsChangeMovesBase();
    if (Park) {
        ParkEditor();
    }
    Model->RecordsChanged();
    Following = Park;
    SyncCurrent();
    Following = false;
    if (Park && Parked) {
        // The cursor stays on its record while the records are counted: the editor is its.
        ParkedRecord = CurrentRow;
        AdoptParkedEditor();
    }
}

void TDBGrid::TPrivate::AdoptParkedEditor() {
    if (!Parked || ParkedRecord != CurrentRow || Model->RowOf(ParkedRecord) < 0) {
        return;
    }
    const QModelIndex Index = Model->index(Model->RowOf(ParkedRecord), ParkedColumn);
    QLineEdit* Line = Parked->LineEdit();
    // Qt selects a line's whole text when it opens an editor; the user's selection is kept.
    const int Cursor = Line ? Line->cursorPosition() : 0;
    const int SelectedFrom = Line ? Line->selectionStart() : -1;
    const int SelectedLength = Line ? Line->selectionLength() : 0;
    QWidget* W = Parked->Widget();
    W->removeEventFilter(View->itemDelegate()); // the view puts it back
    if (View->currentIndex() != Index) {
        SelectCell(Index);
    }
    View->edit(Index); // the delegate hands the parked editor back (createEditor)
    if (Parked) {
        W->installEventFilter(View->itemDelegate()); // the view would not open an editor there
        return;
    }
    if (Line && SelectedFrom >= 0 && SelectedFrom + SelectedLength == Cursor) {
        Line->setSelection(SelectedFrom, SelectedLength);
    } else if (Line && SelectedFrom >= 0) {
        Line->setSelection(SelectedFrom + SelectedLength, -SelectedLength);
    } else if (Line) {
        Line->deselect();
        Line->setCursorPosition(Cursor);
    }
}

void TDBGrid::TPrivate::DropParkedEditor() {
    if (!Parked) {
        return;
    }
    TInplaceEdit* E = Parked;
    Parked = nullptr;
    QWidget* W = E->Widget();
    const QWidget* Focus = QApplication::focusWidget();
    const bool HadFocus = Focus && (Focus == W || W->isAncestorOf(Focus));
    W->removeEventFilter(View->itemDelegate());
    if (HadFocus) {
        // As the view takes it from an editor it closes; before the editor hides, or Qt would
        // pass the focus on as a Tab does (moving the current cell).
        View->setFocus(Qt::OtherFocusReason);
    }
    W->hide();
    Retired.push_back(E);
    // It may be inside its own key handler right now; freed afterwards.
    QTimer::singleShot(0, View, [this] { FreeRetired(); });
}
