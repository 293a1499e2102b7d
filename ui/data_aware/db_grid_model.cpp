// The grid's table model: cells come from TDataSet::TextAt by record number; the row count is
// cached so that the view hears of every change through the model's signals.
#include "db_grid_model.h"

#include "data_set.h"
#include "field.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <climits>

// Serves the grid's view with cell texts, alignment, NULL marks and an indicator column, holding
// no cell values itself. A row number is an offset into a window on the records: the window's base
// plus the row gives the record index from 0, and one more gives the record number the dataset is
// asked for. The binding, record-change and base-moving methods alter the cached count, window
// size and base, and tell the view through Qt's signals. The current record is set separately,
// before the indicator cells are asked to repaint.
TDBGridModel::TDBGridModel(QObject* Parent) : QAbstractTableModel(Parent) {}

int TDBGridModel::CountNow() const {
    // As far as known now: a paged table's count may still be on its way (the rows follow it).
    if (!FDataSet || !FDataSet->Active()) {
        return 0;
    }
    // Qt counts rows in int, so a larger count is capped at INT_MAX rather than wrapping to a
    // negative number.
    return int(std::min<size_t>(FDataSet->RecordCountEstimate().Records, size_t(INT_MAX)));
}

void TDBGridModel::SetBinding(TDataSet* DataSet, const std::vector<TField*>& Fields,
                              const std::vector<QString>& Titles) {
    beginResetModel();
    FDataSet = DataSet;
    FFields = Fields;
    FTitles = Titles;
    FRightAligned.assign(Fields.size(), 0);
    for (size_t I = 0; I < Fields.size(); ++I) {
        // A null field counts as not numeric, so its blank column is left-aligned.
        FRightAligned[I] = Fields[I] && IsNumericType(Fields[I]->DataType());
    }
    // Set between the begin and end of the reset, so the view never sees new columns with old row
    // counts.
    FRecords = CountNow();
    FRows = std::min(FRecords, WindowRows);
    FBase = 0;
    endResetModel();
}

void TDBGridModel::RecordsChanged() {
    FRecords = CountNow();
    const int N = std::min(FRecords, WindowRows);
    // The base moves back only when the records no longer fill the window from it: with base
    // 300000 and the count falling to 450000, N is 200000 and the base becomes 250000.
    const int Base = std::min(FBase, FRecords - N);
    const bool Moved = Base != FBase;
    FBase = Base;
    // Rows are added or removed at the window's end wherever the records really changed; the
    // dataChanged below makes the shown cells right.
    if (N > FRows) {
        beginInsertRows(QModelIndex(), FRows, N - 1);
        FRows = N;
        endInsertRows();
    } else if (N < FRows) {
        beginRemoveRows(QModelIndex(), N, FRows - 1);
        FRows = N;
        endRemoveRows();
    }
    // Only the visible cells are read again when the view repaints.
    if (FRows > 0 && !FFields.empty()) {
        emit dataChanged(index(0, 0), index(FRows - 1, int(FFields.size()) - 1));
    }
    // The indicator column changes only at the current row, which the grid updates itself:
    // telling the header of every row would make it walk all of them.
    if (Moved && FRows > 0) {
        emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
    }
}

// Repeats the base calculation of RecordsChanged without changing anything, so that FollowRecords
// can park an open editor before the rows change records.
bool TDBGridModel::RecordsChangeMovesBase() const {
    const int Records = CountNow();
    return std::min(FBase, Records - std::min(Records, WindowRows)) != FBase;
}

void TDBGridModel::SetBase(int Base) {
    // Callers may pass a base outside the records: PlaceWindow centring on top row 60000 with 30
    // rows shown asks for -39985, which becomes 0.
    Base = std::clamp(Base, 0, std::max(0, FRecords - FRows));
    if (Base == FBase) {
        return;
    }
    FBase = Base;
    // The row count stays the same, so no rows are inserted or removed; Qt's current index keeps
    // its row number, and PlaceWindow sets it anew afterwards.
    if (FRows > 0 && !FFields.empty()) {
        emit dataChanged(index(0, 0), index(FRows - 1, int(FFields.size()) - 1));
    }
    if (FRows > 0) {
        emit headerDataChanged(Qt::Vertical, 0, FRows - 1);
    }
}

void TDBGridModel::RowChanged(int Record) {
    const int Row = RowOf(Record);
    // A record outside the window has row -1 and needs no signal.
    if (Row >= 0 && !FFields.empty()) {
        emit dataChanged(index(Row, 0), index(Row, int(FFields.size()) - 1));
    }
}

void TDBGridModel::IndicatorChanged(int OldRecord, int NewRecord) {
    // Both arguments may be the same record, as when only the dataset's state changed; -1 for no
    // record matches no row.
    for (int Record : {OldRecord, NewRecord}) {
        const int Row = RowOf(Record);
        if (Row >= 0) {
            emit headerDataChanged(Qt::Vertical, Row, Row);
        }
    }
}

void TDBGridModel::SetTitleFont(const QFont& Font) {
    FTitleFont = Font;
    if (!FFields.empty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(FFields.size()) - 1);
    }
}

TField* TDBGridModel::ColumnField(int Column) const {
    return Column >= 0 && Column < int(FFields.size()) ? FFields[Column] : nullptr;
}

int TDBGridModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FRows;
}

int TDBGridModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(FFields.size());
}

void TDBGridModel::SetShowNulls(bool Show) {
    if (Show == FShowNulls) {
        return;
    }
    FShowNulls = Show;
    if (FRows > 0 && !FFields.empty()) {
        emit dataChanged(index(0, 0), index(FRows - 1, int(FFields.size()) - 1));
    }
}

bool TDBGridModel::ShowsNull(const QModelIndex& Index) const {
    const TField* F = ColumnField(Index.column());
    // The dataset is asked last, only when marks are on and the row exists. With base 1000, row 4
    // is record number 1005.
    return FShowNulls && F && FDataSet && Index.row() < FRows &&
           FDataSet->HoldsNullAt(FBase + Index.row() + 1, F);
}

QVariant TDBGridModel::data(const QModelIndex& Index, int Role) const {
    if (Role == Qt::DisplayRole || Role == Qt::EditRole) {
        const TField* F = ColumnField(Index.column());
        if (!F || !FDataSet || Index.row() >= FRows) {
            return QVariant();
        }
        // The editor starts from the value itself, never from the mark.
        if (Role == Qt::DisplayRole && ShowsNull(Index)) {
            return QStringLiteral("NULL");
        }
        return QString::fromStdString(FDataSet->TextAt(FBase + Index.row() + 1, F));
    }
    if ((Role == Qt::ForegroundRole || Role == Qt::FontRole) && ShowsNull(Index)) {
        // The view is the model's parent and supplies the palette and font; without a widget
        // parent the mark has no special look.
        const auto* View = qobject_cast<const QWidget*>(QObject::parent());
        if (!View) {
            return QVariant();
        }
        if (Role == Qt::ForegroundRole) {
            return View->palette().brush(QPalette::PlaceholderText);
        }
        QFont Italic = View->font();
        Italic.setItalic(true);
        return Italic;
    }
    if (Role == Qt::TextAlignmentRole) {
        const bool Right =
            Index.column() < int(FRightAligned.size()) && FRightAligned[Index.column()];
        return QVariant::fromValue(Qt::AlignVCenter | (Right ? Qt::AlignRight : Qt::AlignLeft));
    }
    return QVariant();
}

QVariant TDBGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal) {
        if (Role == Qt::DisplayRole && Section >= 0 && Section < int(FTitles.size())) {
            return FTitles[Section];
        }
        if (Role == Qt::FontRole) {
            return FTitleFont;
        }
        if (Role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignLeft);
        }
        return QVariant();
    }
    // The indicator column: the current record's mark shows the dataset's state.
    if (Role == Qt::DisplayRole) {
        // A current record of -1 matches no section, so no mark is drawn.
        if (FBase + Section != FCurrentRow || !FDataSet) {
            return QString();
        }
        switch (FDataSet->State()) {
        case dsEdit:
            return QStringLiteral("I");
        case dsInsert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("\u25B8");
        }
    }
    return QVariant();
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every cell is flagged editable, even in a read-only grid: the delegate's createEditor
    // decides, and can then let the dataset explain its refusal.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
