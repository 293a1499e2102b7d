// Column-wise record storage.
#include "record_store.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A row or column outside the store is a caller's fault: refused in words, never read.
void CheckCell(size_t Row, size_t Rows, size_t Col, size_t Cols) {
    // Both numbers are 0-based, so the count itself is already outside: with 5 rows, row 4 passes
    // and row 5 throws.
    if (Row >= Rows || Col >= Cols) {
        throw EDatabaseError("No stored record at row " + std::to_string(Row) + ", column " +
                             std::to_string(Col) + " (the store holds " + std::to_string(Rows) +
                             " rows of " + std::to_string(Cols) + " columns)");
    }
}

} // namespace

// Counts capacity rather than size, so room reserved but not yet filled is included; the null
// flags take one byte each and need no factor.
size_t TColumn::MemoryBytes() const {
    return FInts.capacity() * sizeof(int64_t) + FFloats.capacity() * sizeof(double) +
           FTexts.MemoryBytes() + FNulls.capacity();
}

void TRecordStore::Reset(const std::vector<TStorageClass>& Classes) {
    // Clearing before the resize makes every column a fresh one; a resize alone would leave the
    // old values in the columns that stay.
    FColumns.clear();
    FColumns.resize(Classes.size());
    for (size_t I = 0; I < Classes.size(); ++I) {
        FColumns[I].FClass = Classes[I];
    }
    FRows = 0;
}

// The vectors keep their capacity when cleared, so a refill can reuse it and MemoryBytes need not
// fall to zero.
void TRecordStore::Clear() {
    for (TColumn& C : FColumns) {
        C.FInts.clear();
        C.FFloats.clear();
        C.FTexts.Clear();
        C.FNulls.clear();
    }
    FRows = 0;
}

size_t TRecordStore::MemoryBytes() const {
    size_t Bytes = 0;
    for (const TColumn& C : FColumns) {
        Bytes += C.MemoryBytes();
    }
    return Bytes;
}

TValue TRecordStore::Get(size_t Row, size_t Col) const {
    CheckCell(Row, FRows, Col, FColumns.size());
    const TColumn& C = FColumns[Col];
    // Any non-zero flag ends here, so a text marked EmptyTextMark comes back as null too;
    // DatabaseValue tells the two apart.
    if (C.FNulls[Row]) {
        return {};
    }
    switch (C.FClass) {
    case TStorageClass::scInteger:
        return C.FInts[Row];
    case TStorageClass::scFloat:
        return C.FFloats[Row];
    case TStorageClass::scText:
        // The string is a copy, as At only gives a view into the column's own bytes.
        return std::string(C.FTexts.At(Row));
    }
    return {};
}

// The typed setters check neither bounds nor class: the row must exist and the column must be
// scInteger here, since only the vector of a column's own class has an element per row.
void TRecordStore::SetInt(size_t Row, size_t Col, int64_t Value) {
    TColumn& C = FColumns[Col];
    C.FInts[Row] = Value;
    C.FNulls[Row] = 0;
}

void TRecordStore::SetFloat(size_t Row, size_t Col, double Value) {
    TColumn& C = FColumns[Col];
    C.FFloats[Row] = Value;
    C.FNulls[Row] = 0;
}

void TRecordStore::SetText(size_t Row, size_t Col, std::string_view Value) {
    TColumn& C = FColumns[Col];
    C.FTexts.Set(Row, Value);
    C.FNulls[Row] = 0;
}

void TRecordStore::SetNull(size_t Row, size_t Col) {
    TColumn& C = FColumns[Col];
    if (C.FNulls[Row] != 0) {
        return; // already null: an empty text read as such stays told apart
    }
    C.FNulls[Row] = 1;
    // The slot returns to the blank value AppendRow gives it. For text in the arena layout,
    // SetBlank also counts the old bytes as garbage, so that they can be compacted away.
    switch (C.FClass) {
    case TStorageClass::scInteger:
        C.FInts[Row] = 0;
        break;
    case TStorageClass::scFloat:
        C.FFloats[Row] = 0;
        break;
    case TStorageClass::scText:
        C.FTexts.SetBlank(Row);
        break;
    }
}

void TRecordStore::SetEmptyText(size_t Row, size_t Col) {
    TColumn& C = FColumns[Col];
    if (C.FClass != TStorageClass::scText) {
        throw EDatabaseError("Column " + std::to_string(Col) + " of the store holds no text");
    }
    // Goes to the column directly, because SetNull would leave a flag of 1 on a row that is
    // already null and the mark would not be set.
    C.FTexts.SetBlank(Row);
    C.FNulls[Row] = EmptyTextMark;
}

TValue TRecordStore::DatabaseValue(size_t Row, size_t Col) const {
    // IsEmptyText indexes without a check, so the cell has to be checked before it and not only
    // inside Get.
    CheckCell(Row, FRows, Col, FColumns.size());
    if (IsEmptyText(Row, Col)) {
        return std::string();
    }
    return Get(Row, Col);
}

std::vector<TStorageClass> TRecordStore::Classes() const {
    std::vector<TStorageClass> R;
    for (const TColumn& C : FColumns) {
        R.push_back(C.FClass);
    }
    return R;
}

size_t TRecordStore::AppendCopyOf(const TRecordStore& From, size_t Row) {
    // A store without columns would fail the check for column 0; counting at least one column
    // leaves only the row to be tested.
    CheckCell(Row, From.FRows, 0, std::max<size_t>(From.FColumns.size(), 1));
    if (From.Classes() != Classes()) {
        throw EDatabaseError("A row can only be copied between stores of the same columns");
    }
    // The new row goes to the end, so Row still names the same record when From is this store.
    const size_t To = AppendRow();
    for (size_t Col = 0; Col < FColumns.size(); ++Col) {
        if (From.IsEmptyText(Row, Col)) {
            SetEmptyText(To, Col);
        } else {
            Set(To, Col, From.Get(Row, Col)); // a copy: the text may move as the column grows
        }
    }
    return To;
}

void TRecordStore::Set(size_t Row, size_t Col, const TValue& Value) {
    CheckCell(Row, FRows, Col, FColumns.size());
    if (IsNullValue(Value)) {
        SetNull(Row, Col);
        return;
    }
    switch (FColumns[Col].FClass) {
    case TStorageClass::scInteger:
        if (auto* I = std::get_if<int64_t>(&Value)) {
            SetInt(Row, Col, *I);
        } else if (auto* D = std::get_if<double>(&Value)) {
            // Rounds to the nearest integer, halves away from zero: 2.5 is stored as 3 and -2.5 as
            // -3.
            SetInt(Row, Col, static_cast<int64_t>(std::llround(*D)));
        } else {
            // Text that does not start with a number makes stoll throw before SetInt runs, so the
            // cell keeps its old value.
            SetInt(Row, Col, std::stoll(std::get<std::string>(Value)));
        }
        break;
    case TStorageClass::scFloat:
        if (auto* D = std::get_if<double>(&Value)) {
            SetFloat(Row, Col, *D);
        } else if (auto* I = std::get_if<int64_t>(&Value)) {
            SetFloat(Row, Col, static_cast<double>(*I));
        } else {
            SetFloat(Row, Col, std::stod(std::get<std::string>(Value)));
        }
        break;
    case TStorageClass::scText:
        if (auto* S = std::get_if<std::string>(&Value)) {
            SetText(Row, Col, *S);
        } else if (auto* I = std::get_if<int64_t>(&Value)) {
            SetText(Row, Col, std::to_string(*I));
        } else {
            // std::to_string writes six decimals, so 1.5 becomes "1.500000".
            SetText(Row, Col, std::to_string(std::get<double>(Value)));
        }
        break;
    }
}

// Each column grows by one flag and one element of its own class, which keeps both as long as
// FRows; the old count is the new row's index.
size_t TRecordStore::AppendRow() {
    for (TColumn& C : FColumns) {
        C.FNulls.push_back(1);
        switch (C.FClass) {
        case TStorageClass::scInteger:
            C.FInts.push_back(0);
            break;
        case TStorageClass::scFloat:
            C.FFloats.push_back(0.0);
            break;
        case TStorageClass::scText:
            C.FTexts.Append();
            break;
        }
    }
    return FRows++;
}

size_t TRecordStore::InsertRow(size_t At) {
    // An At beyond the end appends as well, so the returned index may be lower than At: At 9 in a
    // store of 5 rows gives 5.
    if (At >= FRows) {
        return AppendRow();
    }
    for (TColumn& C : FColumns) {
        C.FNulls.insert(C.FNulls.begin() + ptrdiff_t(At), 1);
        switch (C.FClass) {
        case TStorageClass::scInteger:
            C.FInts.insert(C.FInts.begin() + ptrdiff_t(At), 0);
            break;
        case TStorageClass::scFloat:
            C.FFloats.insert(C.FFloats.begin() + ptrdiff_t(At), 0.0);
            break;
        case TStorageClass::scText:
            C.FTexts.Insert(At);
            break;
        }
    }
    ++FRows;
    return At;
}

void TRecordStore::DeleteRow(size_t Row) {
    DeleteRows(Row, 1);
}

void TRecordStore::DeleteRows(size_t First, size_t Count) {
    if (Count == 0) {
        return;
    }
    const size_t Cols = std::max<size_t>(FColumns.size(), 1);
    CheckCell(First, FRows, 0, Cols);
    // Checking the first and last row covers the run between them. With First 2 and Count 3 in 10
    // rows, rows 2 and 4 are checked, the range [2, 5) is erased and 7 rows remain.
    CheckCell(First + Count - 1, FRows, 0, Cols);
    const auto From = ptrdiff_t(First);
    const auto To = ptrdiff_t(First + Count);
    for (TColumn& C : FColumns) {
        C.FNulls.erase(C.FNulls.begin() + From, C.FNulls.begin() + To);
        switch (C.FClass) {
        case TStorageClass::scInteger:
            C.FInts.erase(C.FInts.begin() + From, C.FInts.begin() + To);
            break;
        case TStorageClass::scFloat:
            C.FFloats.erase(C.FFloats.begin() + From, C.FFloats.begin() + To);
            break;
        case TStorageClass::scText:
            C.FTexts.Erase(First, Count);
            break;
        }
    }
    FRows -= Count;
}

void TRecordStore::MoveRows(size_t From, size_t To, size_t Count) {
    if (Count == 0) {
        return;
    }
    const size_t Cols = std::max<size_t>(FColumns.size(), 1);
    CheckCell(From + Count - 1, FRows, 0, Cols);
    CheckCell(To + Count - 1, FRows, 0, Cols);
    // Runs that only touch are allowed: with From 0 and Count 3, To 3 passes while To 2 is
    // refused. An overlap would let the fill below blank values just copied.
    if (From < To + Count && To < From + Count) {
        throw EDatabaseError("Rows can only be moved to rows they do not overlap");
    }
    const auto F = ptrdiff_t(From);
    const auto T = ptrdiff_t(To);
    const auto N = ptrdiff_t(Count);
    for (TColumn& C : FColumns) {
        // The flags are copied as bytes, so an EmptyTextMark travels with its row; the source rows
        // then become plain nulls. No row is added or removed, and FRows stays as it is.
        std::copy(C.FNulls.begin() + F, C.FNulls.begin() + F + N, C.FNulls.begin() + T);
        std::fill(C.FNulls.begin() + F, C.FNulls.begin() + F + N, uint8_t(1));
        switch (C.FClass) {
        case TStorageClass::scInteger:
            std::copy(C.FInts.begin() + F, C.FInts.begin() + F + N, C.FInts.begin() + T);
            std::fill(C.FInts.begin() + F, C.FInts.begin() + F + N, 0);
            break;
        case TStorageClass::scFloat:
            std::copy(C.FFloats.begin() + F, C.FFloats.begin() + F + N, C.FFloats.begin() + T);
            std::fill(C.FFloats.begin() + F, C.FFloats.begin() + F + N, 0.0);
            break;
        case TStorageClass::scText:
            C.FTexts.MoveRows(From, To, Count);
            break;
        }
    }
}

// Only sets capacity aside: RowCount does not change, and rows must still be appended before a
// setter may write them. Text columns reserve room for their codes or offsets, not for the text
// itself.
void TRecordStore::Reserve(size_t Rows) {
    for (TColumn& C : FColumns) {
        C.FNulls.reserve(Rows);
        switch (C.FClass) {
        case TStorageClass::scInteger:
            C.FInts.reserve(Rows);
            break;
        case TStorageClass::scFloat:
            C.FFloats.reserve(Rows);
            break;
        case TStorageClass::scText:
            C.FTexts.Reserve(Rows);
            break;
        }
    }
}
