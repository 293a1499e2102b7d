// Column-wise record storage.
#include "record_store.h"

#include <cmath>

// Keeps a table's values by column, each column filling the one vector that fits its storage class
// plus a null flag per row. Reset sets the columns and their classes and must come before rows are
// added; InsertRow then makes room and Set fills it. The vectors in use and the flags all stay
// FRows long, so a row has the same index in each. Get and Set don't check Row or Col, so callers
// must pass existing ones.
void TRecordStore::Reset(const std::vector<TStorageClass>& Classes) {
    FColumns.clear();
    FColumns.resize(Classes.size());
    for (size_t I = 0; I < Classes.size(); ++I) {
        FColumns[I].Class = Classes[I];
    }
    FRows = 0;
}

// Drops the rows but keeps the columns and their classes, so rows can be inserted again without a
// Reset.
void TRecordStore::Clear() {
    for (TColumn& C : FColumns) {
        C.Ints.clear();
        C.Floats.clear();
        C.Texts.clear();
        C.Nulls.clear();
    }
    FRows = 0;
}

TValue TRecordStore::Get(size_t Row, size_t Col) const {
    const TColumn& C = FColumns[Col];
    // The flag decides, not the stored value: a null row holds 0 or an empty text as filler.
    if (C.Nulls[Row]) {
        return {};
    }
    switch (C.Class) {
    case TStorageClass::scInteger:
        return C.Ints[Row];
    case TStorageClass::scFloat:
        return C.Floats[Row];
    case TStorageClass::scText:
        return C.Texts[Row];
    }
    return {};
}

void TRecordStore::Set(size_t Row, size_t Col, const TValue& Value) {
    TColumn& C = FColumns[Col];
    if (IsNullValue(Value)) {
        // The filler replaces the old value, which also lets go of a text's contents.
        C.Nulls[Row] = 1;
        switch (C.Class) {
        case TStorageClass::scInteger:
            C.Ints[Row] = 0;
            break;
        case TStorageClass::scFloat:
            C.Floats[Row] = 0;
            break;
        case TStorageClass::scText:
            C.Texts[Row].clear();
            break;
        }
        return;
    }
    C.Nulls[Row] = 0;
    switch (C.Class) {
    case TStorageClass::scInteger:
        if (auto* I = std::get_if<int64_t>(&Value)) {
            C.Ints[Row] = *I;
        } else if (auto* D = std::get_if<double>(&Value)) {
            // Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes
            // -3.
            C.Ints[Row] = static_cast<int64_t>(std::llround(*D));
        } else {
            // Takes the number the text begins with and throws when there is none or it doesn't
            // fit.
            C.Ints[Row] = std::stoll(std::get<std::string>(Value));
        }
        break;
    case TStorageClass::scFloat:
        if (auto* D = std::get_if<double>(&Value)) {
            C.Floats[Row] = *D;
        } else if (auto* I = std::get_if<int64_t>(&Value)) {
            C.Floats[Row] = static_cast<double>(*I);
        } else {
            C.Floats[Row] = std::stod(std::get<std::string>(Value));
        }
        break;
    case TStorageClass::scText:
        if (auto* S = std::get_if<std::string>(&Value)) {
            C.Texts[Row] = *S;
        } else if (auto* I = std::get_if<int64_t>(&Value)) {
            C.Texts[Row] = std::to_string(*I);
        } else {
            // Writes six decimals, so 2.5 is stored as "2.500000".
            C.Texts[Row] = std::to_string(std::get<double>(Value));
        }
        break;
    }
}

size_t TRecordStore::InsertRow(size_t At) {
    // A position past the end appends; with 3 rows, At = 10 becomes 3, and the caller learns the
    // real index from the result.
    if (At > FRows) {
        At = FRows;
    }
    for (TColumn& C : FColumns) {
        // A new row starts null in each column, with filler in the value vector to keep the
        // lengths equal.
        C.Nulls.insert(C.Nulls.begin() + At, 1);
        switch (C.Class) {
        case TStorageClass::scInteger:
            C.Ints.insert(C.Ints.begin() + At, 0);
            break;
        case TStorageClass::scFloat:
            C.Floats.insert(C.Floats.begin() + At, 0.0);
            break;
        case TStorageClass::scText:
            C.Texts.insert(C.Texts.begin() + At, std::string());
            break;
        }
    }
    ++FRows;
    return At;
}

// Later rows move down by one, so indexes above Row held elsewhere no longer fit. Row must be
// below FRows, since erasing at the end is undefined.
void TRecordStore::DeleteRow(size_t Row) {
    for (TColumn& C : FColumns) {
        C.Nulls.erase(C.Nulls.begin() + Row);
        switch (C.Class) {
        case TStorageClass::scInteger:
            C.Ints.erase(C.Ints.begin() + Row);
            break;
        case TStorageClass::scFloat:
            C.Floats.erase(C.Floats.begin() + Row);
            break;
        case TStorageClass::scText:
            C.Texts.erase(C.Texts.begin() + Row);
            break;
        }
    }
    --FRows;
}

// Sets aside capacity for Rows rows in total, sparing reallocations while they are inserted; the
// row count stays as it is.
void TRecordStore::Reserve(size_t Rows) {
    for (TColumn& C : FColumns) {
        C.Nulls.reserve(Rows);
        switch (C.Class) {
        case TStorageClass::scInteger:
            C.Ints.reserve(Rows);
            break;
        case TStorageClass::scFloat:
            C.Floats.reserve(Rows);
            break;
        case TStorageClass::scText:
            C.Texts.reserve(Rows);
            break;
        }
    }
}
