// The table model behind TDBGrid: reads each shown cell from the dataset by record number
// (never by moving the cursor), so that only the visible rows are ever read.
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
    // Only the current record changed.
    void RowChanged(int Row);
    // The indicator of the current row changed (moved, or the state changed).
    void IndicatorChanged(int OldRow, int NewRow);
    void SetTitleFont(const QFont& Font);
    void SetCurrentRow(int Row) { FCurrentRow = Row; }
    // Whether a NULL cell shows the mark "NULL" (in the view's placeholder colour, italic)
    // rather than nothing, so that it stands apart from an empty text.
    void SetShowNulls(bool Show);
    bool ShowNulls() const { return FShowNulls; }

    TField* ColumnField(int Column) const;
    int Rows() const { return FRows; }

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
    int FRows = 0; // the row count the view was last told of
    int FCurrentRow = -1;
    QFont FTitleFont;
    bool FShowNulls = false;
};
