// The table model behind TDBGrid: reads each shown cell from the dataset by record number
// (never by moving the cursor), so that only the visible rows are ever read. Its rows are a
// window of at most WindowRows records starting at Base(), so that what the view keeps per row
// (Qt's header holds an entry for each) does not grow with the table.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

#include <vector>

class TDataSet;
class TField;

class TDBGridModel : public QAbstractTableModel {
  public:
    explicit TDBGridModel(QObject* Parent = nullptr);

    // Binds the model to a dataset and the fields of its shown columns (a null field shows a
    // column of blanks); the view is reset.
    void SetBinding(TDataSet* DataSet, const std::vector<TField*>& Fields,
                    const std::vector<QString>& Titles);
    // The records changed: the row count is brought up to date and every shown cell is redrawn.
    void RecordsChanged();
    // Whether RecordsChanged would move the window's first row (the records end before it).
    bool RecordsChangeMovesBase() const;
    // Only the current record (index from 0) changed.
    void RowChanged(int Record);
    // The indicator of the current record moved, or the state changed (indexes from 0).
    void IndicatorChanged(int OldRecord, int NewRecord);
    // The window starts at record Base (index from 0, kept within the records); every row
    // shows another record then.
    void SetBase(int Base);
    void SetTitleFont(const QFont& Font);
    void SetCurrentRow(int Record) { FCurrentRow = Record; }
    // Whether a NULL cell shows the mark "NULL" (in the view's placeholder colour, italic)
    // rather than nothing, so that it stands apart from an empty text.
    void SetShowNulls(bool Show);
    bool ShowNulls() const { return FShowNulls; }

    TField* ColumnField(int Column) const;
    // The records as known now, and the rows of the window (at most WindowRows of them).
    int Records() const { return FRecords; }
    int Rows() const { return FRows; }
    int Base() const { return FBase; }
    // The model row showing a record (index from 0), -1 outside the window.
    int RowOf(int Record) const {
        return Record >= FBase && Record < FBase + FRows ? Record - FBase : -1;
    }
    int RecordOf(int Row) const { return FBase + Row; }
    static constexpr int WindowRows = 200000;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

  private:
    int CountNow() const;
    bool ShowsNull(const QModelIndex& Index) const;
    TDataSet* FDataSet = nullptr;
    std::vector<TField*> FFields;
    std::vector<QString> FTitles;
    std::vector<uint8_t> FRightAligned;
    int FRecords = 0;     // the record count the view was last told of
    int FRows = 0;        // the rows of the window the view was last told of
    int FBase = 0;        // the record shown in the window's first row
    int FCurrentRow = -1; // the current record
    QFont FTitleFont;
    bool FShowNulls = false;
};
