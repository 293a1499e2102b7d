// TDBGrid over records read a page at a time: the rows a scroll is about to show are read
// before the view moves (a far jump shows the progress window; cancelled, the view stays where
// it was), a drag of the scroll bar moves the view only when it is let go, a drag to the end
// reads the last records from the end, and a row past the real end is never shown: once the
// end is known the row count follows before anything is painted.
#include "db_grid_private.h"

#include "forms.h"
#include "long_operation.h"

#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstdint>
#include <exception>

void TDBGrid::TPrivate::FollowReading() {
    TDataSet* D = DataSet();
    // While the thumb is dragged only the thumb moves (with the record number beside it), so
    // that no far record is read before the user lets go.
    View->verticalScrollBar()->setTracking(!D || !D->ReadsInPages());
}

void TDBGrid::TPrivate::ConnectScrollBar() {
    QScrollBar* Bar = View->verticalScrollBar();
    QObject::connect(Bar, &QAbstractSlider::actionTriggered, View,
                     [this](int Action) { ScrollActionTriggered(Action); });
    QObject::connect(Bar, &QAbstractSlider::sliderMoved, View, [Bar](int Position) {
        if (!Bar->hasTracking()) {
            QToolTip::showText(QCursor::pos(), QStringLiteral("Record %1").arg(Position + 1), Bar);
        }
    });
}

int TDBGrid::TPrivate::RowsShown() const {
    const int Height = std::max(1, View->verticalHeader()->defaultSectionSize());
    return View->viewport()->height() / Height + 1;
}

bool TDBGrid::TPrivate::RowsRead(int Top) {
    TDataSet* D = DataSet();
    const int End = std::min(Top + RowsShown(), Model->Records());
    for (int R = std::max(Top, 0); R < End; ++R) {
        const bool NewRecord = D->State() == dsInsert && R == D->RecNo() - 1;
        if (!NewRecord && D->StoreRowOf(R + 1) == SIZE_MAX) {
            return false; // past the real end
        }
    }
    return true;
}

void TDBGrid::TPrivate::RowsFollowCount() {
    FollowRecords();
    View->doItemsLayout(); // the scroll bar's range follows now, not at the next layout
}

int TDBGrid::TPrivate::ReachRows(int Top) {
    TDataSet* D = DataSet();
    for (int Round = 0; Round < 2; ++Round) {
        if (RowsRead(Top)) {
            return Top;
        }
        // The records end before the rows reach: the count is known now (a short page told
        // it), or else it is waited for; the rows follow it and the view stops at the end.
        if (D->RecordCountEstimate().Kind != TCountEstimate::ceExact) {
            D->RecordCount();
        }
        RowsFollowCount();
        Top = std::min(Top, View->verticalScrollBar()->maximum());
    }
    return Top;
}

void TDBGrid::TPrivate::ScrollActionTriggered(int Action) {
    TDataSet* D = DataSet();
    QScrollBar* Bar = View->verticalScrollBar();
    if (!D || !D->ReadsInPages() || Action == QAbstractSlider::SliderNoAction || Reaching) {
        return;
    }
    const int Was = Bar->value();
    const int Target = Bar->sliderPosition();
    Reaching = true;
    try {
        if (Target >= Bar->maximum() && Target > Was &&
            D->RecordCountEstimate().Kind != TCountEstimate::ceExact) {
            // To the end before the count is known: the last records, read from the end, as
            // Ctrl+End does (the cursor goes there); the rows then follow the count.
            D->Last();
            RowsFollowCount();
            Bar->setSliderPosition(Bar->maximum());
        } else {
            Bar->setSliderPosition(ReachRows(Target));
        }
    } catch (const EOperationCancelled&) {
        Bar->setSliderPosition(Was); // the view stays where it was
    } catch (...) {
        Bar->setSliderPosition(Was);
        Reaching = false;
        SafeCall([Error = std::current_exception()] { std::rethrow_exception(Error); });
        return;
    }
    Reaching = false;
}

void TDBGrid::TPrivate::ReadPaintedRows() {
    TDataSet* D = DataSet();
    if (!D || !D->ReadsInPages() || Reaching) {
        return;
    }
    Reaching = true;
    try {
        // Rows about to be painted that are not read yet are read now (pages next to those
        // held); rows found past the end leave before they are painted.
        if (!RowsRead(View->verticalScrollBar()->value()) &&
            D->RecordCountEstimate().Kind == TCountEstimate::ceExact) {
            Model->RecordsChanged();
        }
    } catch (...) {
        // A refused read is told when the user moves there; painting says nothing.
    }
    Reaching = false;
}
