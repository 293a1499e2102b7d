// Column-wise storage of a dataset's records: one typed vector per stored field plus a null
// flag per value, so that a filter scans plain arrays and a grid reads any row by number.
#pragma once

#include "db_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TColumn {
    TStorageClass Class = TStorageClass::scInteger;
    std::vector<int64_t> Ints;      // scInteger
    std::vector<double> Floats;     // scFloat
    std::vector<std::string> Texts; // scText
    std::vector<uint8_t> Nulls;     // 1 where the value is null, for every class

    bool IsNull(size_t Row) const { return Nulls[Row] != 0; }
};

class TRecordStore {
public:
    // Discards all rows and sets the columns' storage classes.
    void Reset(const std::vector<TStorageClass>& Classes);
    void Clear(); // drops rows, keeps columns

    size_t RowCount() const { return FRows; }
    size_t ColumnCount() const { return FColumns.size(); }
    const TColumn& Column(size_t Index) const { return FColumns[Index]; }
    TColumn& Column(size_t Index) { return FColumns[Index]; }

    TValue Get(size_t Row, size_t Col) const;
    // Stores Value, converted to the column's class (an int into a float column, and so on).
    void Set(size_t Row, size_t Col, const TValue& Value);

    // Inserts a row of nulls before At (At == RowCount appends); returns its index.
    size_t InsertRow(size_t At);
    void DeleteRow(size_t Row);
    void Reserve(size_t Rows);

private:
    std::vector<TColumn> FColumns;
    size_t FRows = 0;
};
