// Lookups into a dataset: a hash of the key column (or of several key columns joined), rebuilt
// when the dataset's records change, so that a lookup never scans.
#include "data_set_private.h"

#include "value_format.h"

#include <cctype>

namespace {

// Key for a composite lookup: the texts of the values joined by a separator no value holds.
std::string CompositeKey(const TValue* Keys, size_t Count, const std::vector<TFieldType>& Types) {
    std::string R;
    for (size_t I = 0; I < Count; ++I) {
        // Without a separator the keys 12 and 3 would give the same text as 1 and 23.
        if (I) {
            R += '\x1f';
        }
        const TValue& V = Keys[I];
        if (auto* S = std::get_if<std::string>(&V)) {
            R += *S;
        } else if (auto* N = std::get_if<int64_t>(&V)) {
            // Stored values and searched keys both pass through here, so equal numbers get equal
            // text. An integer takes its column's own type if that is an integer type, else
            // ftInteger.
            R += FormatValue(
                StorageClassOf(Types[I]) == TStorageClass::scInteger ? Types[I] : ftInteger, *N);
        } else if (auto* D = std::get_if<double>(&V)) {
            R += FormatValue(ftFloat, *D);
        }
    }
    return R;
}

} // namespace

// Splits at semicolons, trims each name and drops empty ones: "Id; Name;" gives "Id" and "Name".
// Spaces inside a name are kept.
std::vector<std::string> TDataSetAccess::SplitNames(const std::string& Names) {
    std::vector<std::string> R;
    size_t Start = 0;
    while (true) {
        size_t End = Names.find(';', Start);
        std::string N = Names.substr(Start, End == std::string::npos ? End : End - Start);
        // The cast is needed because isspace is undefined for a negative char, which bytes above
        // 127 can be.
        while (!N.empty() && std::isspace(static_cast<unsigned char>(N.front()))) {
            N.erase(N.begin());
        }
        while (!N.empty() && std::isspace(static_cast<unsigned char>(N.back()))) {
            N.pop_back();
        }
        if (!N.empty()) {
            R.push_back(N);
        }
        if (End == std::string::npos) {
            break;
        }
        Start = End + 1;
    }
    return R;
}

// Finds the store row whose key columns hold Keys, or DataSetNoRow. Keys must be writable, as a
// composite lookup converts them in place. IndexOut is set even when no row is found, so the
// caller can reach the entry kept for these key names.
size_t TDataSetAccess::LookupRow(const TDataSet* L, const std::string& KeyNames, TValue* Keys,
                                 size_t Count, TLookupIndex** IndexOut) {
    TDataSet::TPrivate& Pv = *L->P;
    TLookupIndex* Ix = nullptr;
    for (auto& I : Pv.LookupIndexes) {
        // Compared as written, so "A;B" and "A; B" get separate indexes.
        if (I->KeyNames == KeyNames) {
            Ix = I.get();
            break;
        }
    }
    if (!Ix) {
        // Held by unique_ptr, so the address given out through IndexOut stays good when the vector
        // grows.
        Pv.LookupIndexes.push_back(std::make_unique<TLookupIndex>());
        Ix = Pv.LookupIndexes.back().get();
        Ix->KeyNames = KeyNames;
    }
    *IndexOut = Ix;
    const TRecordStore& S = L->Store();
    if (Pv.Paged) {
        // Only some records are in the store: the source finds the one with the keys.
        std::vector<int> Cols;
        for (const std::string& N : SplitNames(KeyNames)) {
            const TField* K = L->FindField(N);
            if (!K || K->FieldKind() != fkData || K->StoreColumn() < 0) {
                return DataSetNoRow;
            }
            Cols.push_back(K->StoreColumn());
        }
        // For a paged source only the cached results depend on the version; no hash is built, as
        // the store holds just part of the records.
        if (Ix->Version != Pv.StoreVersion) {
            Ix->Version = Pv.StoreVersion;
            Ix->Results.clear();
        }
        Ix->Valid = false;
        // A different number of keys and columns finds nothing and never reaches the source.
        return Cols.size() == Count ? Pv.Paged->FindRecord(Cols, Keys) : DataSetNoRow;
    }
    // Rebuilt only after the records changed; ReturnToBrowse raises StoreVersion after Post and
    // Delete. In between, a lookup costs one hash search.
    if (Ix->Version != Pv.StoreVersion) {
        Ix->Version = Pv.StoreVersion;
        Ix->Ints.clear();
        Ix->Floats.clear();
        Ix->Texts.clear();
        Ix->Results.clear();
        Ix->Cols.clear();
        Ix->Types.clear();
        Ix->Valid = L->Active();
        for (const std::string& N : SplitNames(KeyNames)) {
            TField* K = L->FindField(N);
            if (!K || K->FieldKind() != fkData || K->StoreColumn() < 0 ||
                size_t(K->StoreColumn()) >= S.ColumnCount()) {
                // One name that is not a stored field makes the whole index unusable, so the
                // lookup finds nothing instead of matching on the remaining columns.
                Ix->Valid = false;
                break;
            }
            Ix->Cols.push_back(K->StoreColumn());
            Ix->Types.push_back(K->DataType());
        }
        if (Ix->Cols.empty()) {
            Ix->Valid = false;
        }
        if (Ix->Valid) {
            Ix->Composite = Ix->Cols.size() > 1;
            // Several columns are joined into one text, whatever their own classes; a single
            // column keeps its class and is hashed by its own values.
            Ix->Class = Ix->Composite ? TStorageClass::scText : S.ClassOf(Ix->Cols[0]);
            size_t Rows = S.RowCount();
            if (!Ix->Composite) {
                const size_t Col = Ix->Cols[0];
                for (size_t R = 0; R < Rows; ++R) {
                    // Null keys are not indexed, so a lookup cannot land on a record without a
                    // key.
                    if (S.IsNull(R, Col)) {
                        continue;
                    }
                    switch (Ix->Class) {
                    case TStorageClass::scInteger:
                        Ix->Ints.emplace(S.IntAt(R, Col), uint32_t(R));
                        break;
                    case TStorageClass::scFloat:
                        Ix->Floats.emplace(S.FloatAt(R, Col), uint32_t(R));
                        break;
                    case TStorageClass::scText:
                        Ix->Texts.emplace(std::string(S.TextAt(R, Col)), uint32_t(R));
                        break;
                    }
                }
            } else {
                std::vector<TValue> Vals(Ix->Cols.size());
                for (size_t R = 0; R < Rows; ++R) {
                    bool AnyNull = false;
                    for (size_t K = 0; K < Ix->Cols.size(); ++K) {
                        Vals[K] = S.Get(R, Ix->Cols[K]);
                        AnyNull = AnyNull || IsNullValue(Vals[K]);
                    }
                    // A single null among the key columns keeps the row out of the index.
                    if (!AnyNull) {
                        Ix->Texts.emplace(CompositeKey(Vals.data(), Vals.size(), Ix->Types),
                                          uint32_t(R));
                    }
                }
            }
        }
    }
    // Also refuses a key count that differs from the columns, which the loops below rely on.
    if (!Ix->Valid || Count != Ix->Cols.size()) {
        return DataSetNoRow;
    }
    if (Ix->Composite) {
        // Bring each key to its column's form so that texts compare alike.
        for (size_t K = 0; K < Count; ++K) {
            TStorageClass C = StorageClassOf(Ix->Types[K]);
            if (C == TStorageClass::scInteger) {
                if (auto* D = std::get_if<double>(&Keys[K])) {
                    Keys[K] = int64_t(*D);
                }
            } else if (C == TStorageClass::scFloat) {
                if (auto* I = std::get_if<int64_t>(&Keys[K])) {
                    // An integer 5 given for a float column becomes 5.0, so CompositeKey formats
                    // it through ftFloat like the stored values.
                    Keys[K] = double(*I);
                }
            }
        }
        auto It = Ix->Texts.find(CompositeKey(Keys, Count, Ix->Types));
        return It == Ix->Texts.end() ? DataSetNoRow : It->second;
    }
    // From here on there is one key, and it must not be null: the branches end in std::get, which
    // throws for a type the value does not hold. LookupValue turns null keys away beforehand.
    const TValue& Key = Keys[0];
    switch (Ix->Class) {
    case TStorageClass::scInteger: {
        int64_t I = 0;
        if (auto* P = std::get_if<int64_t>(&Key)) {
            I = *P;
        } else if (auto* D = std::get_if<double>(&Key)) {
            // A fraction cannot equal an integer key: 2.5 cuts to 2 and differs, so nothing is
            // found, while 2.0 goes on as 2.
            if (*D != double(int64_t(*D))) {
                return DataSetNoRow;
            }
            I = int64_t(*D);
        } else {
            try {
                // Text is read in the column's type, so "42" can find the integer 42. Text that is
                // no number means no such record, not an error for the caller.
                TValue R = ParseValue(Ix->Types[0], std::get<std::string>(Key));
                if (!std::holds_alternative<int64_t>(R)) {
                    return DataSetNoRow;
                }
                I = std::get<int64_t>(R);
            } catch (const EConvertError&) {
                return DataSetNoRow;
            }
        }
        auto It = Ix->Ints.find(I);
        return It == Ix->Ints.end() ? DataSetNoRow : It->second;
    }
    case TStorageClass::scFloat: {
        double D = 0;
        if (auto* F = std::get_if<double>(&Key)) {
            D = *F;
        } else if (auto* I = std::get_if<int64_t>(&Key)) {
            D = double(*I);
        } else {
            try {
                TValue R = ParseValue(Ix->Types[0], std::get<std::string>(Key));
                // The parsed value may be a float or an integer; both are searched as double, and
                // anything else finds nothing.
                if (auto* F = std::get_if<double>(&R)) {
                    D = *F;
                } else if (auto* I = std::get_if<int64_t>(&R)) {
                    D = double(*I);
                } else {
                    return DataSetNoRow;
                }
            } catch (const EConvertError&) {
                return DataSetNoRow;
            }
        }
        auto It = Ix->Floats.find(D);
        return It == Ix->Floats.end() ? DataSetNoRow : It->second;
    }
    case TStorageClass::scText: {
        std::string T;
        if (auto* S = std::get_if<std::string>(&Key)) {
            T = *S;
        } else if (auto* I = std::get_if<int64_t>(&Key)) {
            // A number searched in a text column is compared by its formatted text, so 42 does not
            // find "042".
            T = FormatValue(ftInteger, *I);
        } else {
            T = FormatValue(ftFloat, std::get<double>(Key));
        }
        auto It = Ix->Texts.find(T);
        return It == Ix->Texts.end() ? DataSetNoRow : It->second;
    }
    }
    return DataSetNoRow;
}

// Returns one field of the record with the given key, or an empty value when the dataset is
// closed, the key is null, no record matches or the result field is unknown. It passes a single
// key, so a KeyFieldName listing two fields finds nothing.
TValue TDataSet::LookupValue(const std::string& KeyFieldName, const TValue& Key,
                             const std::string& ResultFieldName) const {
    if (!Active() || IsNullValue(Key)) {
        return {};
    }
    // A copy, because LookupRow takes keys it may change and Key is const.
    TValue Keys[1] = {Key};
    TLookupIndex* Ix = nullptr;
    size_t Row = TDataSetAccess::LookupRow(this, KeyFieldName, Keys, 1, &Ix);
    if (Row == DataSetNoRow) {
        return {};
    }
    TField* R = FindField(ResultFieldName);
    if (!R) {
        return {};
    }
    TRowRef Ref;
    Ref.StoreRow = Row;
    return TDataSetAccess::RowValue(this, FStore, Ref, R);
}
