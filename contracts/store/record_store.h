// Column-wise storage of a dataset's records: one typed column per stored field plus a null
// flag per value, so that a filter scans plain arrays and a grid reads any row by number.
// Text is held without a string object per value (text_column.h).
#pragma once

#include "db_types.h"
#include "text_column.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One column as the filter evaluator reads it; only TRecordStore changes it.
class TColumn {
  public:
    TStorageClass Class() const { return FClass; }
    size_t Size() const { return FNulls.size(); }
    bool IsNull(size_t Row) const { return FNulls[Row] != 0; }
    const uint8_t* Nulls() const { return FNulls.data(); }
    const int64_t* Ints() const { return FInts.data(); }    // scInteger
    const double* Floats() const { return FFloats.data(); } // scFloat
    const TTextColumn& Texts() const { return FTexts; }     // scText
    size_t MemoryBytes() const;

  private:
    friend class TRecordStore;
    TStorageClass FClass = TStorageClass::scInteger;
    std::vector<int64_t> FInts;
    std::vector<double> FFloats;
    TTextColumn FTexts;
    // Non-zero where the value is null, for every class: 1 for NULL, EmptyTextMark for a text
    // read from a database as the empty text, which is null to every reader of the store.
    std::vector<uint8_t> FNulls;
};

class TRecordStore {
  public:
    // Discards all rows and sets the columns' storage classes.
    void Reset(const std::vector<TStorageClass>& Classes);
    void Clear(); // drops rows, keeps columns

    size_t RowCount() const { return FRows; }
    size_t ColumnCount() const { return FColumns.size(); }
    const TColumn& Column(size_t Index) const { return FColumns[Index]; }
    TStorageClass ClassOf(size_t Col) const { return FColumns[Col].FClass; }
    std::vector<TStorageClass> Classes() const;

    // Get, Set, DeleteRow and DeleteRows refuse (EDatabaseError) a row or column outside the store.
    TValue Get(size_t Row, size_t Col) const;
    // Stores Value, converted to the column's class (an int into a float column, and so on).
    void Set(size_t Row, size_t Col, const TValue& Value);

    // Typed reading: the value of a non-null row in a column of that class. A text view stays
    // valid until the column next changes.
    bool IsNull(size_t Row, size_t Col) const { return FColumns[Col].FNulls[Row] != 0; }
    int64_t IntAt(size_t Row, size_t Col) const { return FColumns[Col].FInts[Row]; }
    double FloatAt(size_t Row, size_t Col) const { return FColumns[Col].FFloats[Row]; }
    std::string_view TextAt(size_t Row, size_t Col) const { return FColumns[Col].FTexts.At(Row); }

    // Typed writing into a column of that class, without a TValue in between: the bulk path of
    // a reader that fills rows appended by AppendRow. The value is no longer null.
    void SetInt(size_t Row, size_t Col, int64_t Value);
    void SetFloat(size_t Row, size_t Col, double Value);
    void SetText(size_t Row, size_t Col, std::string_view Value);
    void SetNull(size_t Row, size_t Col);
    // A text column's value read from a database as the empty text: null to everything that
    // reads the store (a blank field is a null one), yet told apart from NULL by IsEmptyText,
    // so that a display can show the two apart and a post finds the row by it. Only readers
    // set it; setting any value clears it, except setting null where the value is null.
    void SetEmptyText(size_t Row, size_t Col);
    bool IsEmptyText(size_t Row, size_t Col) const {
        return FColumns[Col].FNulls[Row] == EmptyTextMark;
    }
    // The value as the database holds it, for statements that find the row again: Get's, but
    // the empty string for an empty text rather than null.
    TValue DatabaseValue(size_t Row, size_t Col) const;

    // Appends a copy of row Row of From (this store or one of the same columns), empty texts
    // kept apart from NULL, and returns its index.
    size_t AppendCopyOf(const TRecordStore& From, size_t Row);
    size_t AppendCopyOf(size_t Row) { return AppendCopyOf(*this, Row); }
    // Inserts a row of nulls before At (At == RowCount appends); returns its index.
    size_t InsertRow(size_t At);
    // Appends a row of nulls and returns its index: with Reserve and the typed setters, the
    // way to load many rows.
    size_t AppendRow();
    void DeleteRow(size_t Row);
    // Deletes rows First .. First + Count - 1 in one move of the rows after them.
    void DeleteRows(size_t First, size_t Count);
    // Rows To .. To + Count - 1 take the values of rows From .. From + Count - 1 (marks kept),
    // which are left null: a bounded cache reuses the rows of what it lets go. The two runs
    // must not overlap.
    void MoveRows(size_t From, size_t To, size_t Count);
    void Reserve(size_t Rows);

    // Bytes the rows take, from the capacities of the columns' vectors.
    size_t MemoryBytes() const;

  private:
    static constexpr uint8_t EmptyTextMark = 2;
    std::vector<TColumn> FColumns;
    size_t FRows = 0;
};
