// Finding records by the values of some fields: Locate moves to the first visible record that
// matches, Lookup reads fields of it; a paged source is asked first, else the visible records
// are looked through in order.
#include "data_set_private.h"

#include <algorithm>

namespace {

// What Locate and Lookup look for: each field, its value converted to the field's type (text as
// given), whether it compares as text, and its store column (-1 for a field with none).
struct TLocateKeys {
    std::vector<TField*> Fields;
    std::vector<TValue> Keys;
    std::vector<bool> Text;
    std::vector<int> Columns;
    bool Stored = false; // every field has a store column
};

TLocateKeys LocateKeysOf(const TDataSet* D, const std::string& KeyFields,
                         const std::vector<TValue>& KeyValues) {
    TDataSetAccess::CheckActive(D);
    const std::vector<std::string> Names = TDataSetAccess::SplitNames(KeyFields);
    if (Names.empty() || Names.size() != KeyValues.size()) {
        DatabaseError("Locate needs one value for each of the fields '" + KeyFields + "' (" +
                          std::to_string(Names.size()) + " fields, " +
                          std::to_string(KeyValues.size()) + " values)",
                      D);
    }
    TLocateKeys L;
    for (size_t I = 0; I < Names.size(); ++I) {
        TField* F = D->FieldByName(Names[I]);
        const bool IsText = LocateComparesText(F->DataType());
        // Text as given (a partial key may be of any length); other values in the field's
        // type, which refuses what is no value of it.
        const TValue& V = KeyValues[I];
        L.Keys.push_back(IsNullValue(V) || IsText ? V : F->ConvertValue(V));
        if (IsText && !IsNullValue(V) && !std::holds_alternative<std::string>(V)) {
            L.Keys.back() = F->ConvertValue(V);
        }
        L.Fields.push_back(F);
        L.Text.push_back(IsText);
        L.Columns.push_back(F->FieldKind() == fkData ? F->StoreColumn() : -1);
    }
    L.Stored = std::all_of(L.Columns.begin(), L.Columns.end(), [](int C) { return C >= 0; });
    return L;
}

} // namespace

int TDataSet::FindRecordIndex(const std::string& KeyFields, const std::vector<TValue>& KeyValues,
                              TLocateOptions Options, bool Moving) const {
    const TLocateKeys L = LocateKeysOf(this, KeyFields, KeyValues);
    const std::vector<TField*>& Fields = L.Fields;
    const std::vector<TValue>& Keys = L.Keys;
    const std::vector<bool>& Text = L.Text;
    const std::vector<int>& Columns = L.Columns;
    if (P->Paged && L.Stored) {
        const std::optional<size_t> Found =
            P->Paged->LocateRecord(Columns, Keys, Options.Contains(loCaseInsensitive),
                                   Options.Contains(loPartialKey), Moving);
        if (Found) {
            return *Found == PagedNoRecord ? -1 : static_cast<int>(*Found);
        }
    }
    // Within the count: a paged source may find rows past it that others added meanwhile.
    const size_t Count = P->StoredCount(FStore);
    for (size_t V = 0; V < Count && P->HasVisible(FStore, V); ++V) {
        const TRowRef Ref{nullptr, P->VisToStore(V)};
        bool All = Ref.StoreRow < FStore.RowCount();
        for (size_t I = 0; All && I < Fields.size(); ++I) {
            All = LocateMatches(TDataSetAccess::RowValue(this, FStore, Ref, Fields[I]), Keys[I],
                                Text[I], Options);
        }
        if (All) {
            return static_cast<int>(V);
        }
    }
    return -1;
}

bool TDataSet::Locate(const std::string& KeyFields, const std::vector<TValue>& KeyValues,
                      TLocateOptions Options) {
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    const int Found = FindRecordIndex(KeyFields, KeyValues, Options, true);
    if (Found >= 0 && Found != P->Cur) {
        MoveToRecNo(Found + 1, true); // numbered as the source placed it, perhaps from its end
    }
    // A paged source that met rows others deleted meanwhile corrected its count as it read:
    // the cursor stays on a record.
    if (P->Cur >= 0 && !P->HasVisible(FStore, size_t(P->Cur))) {
        const int Old = P->Cur;
        P->Cur = TDataSetAccess::LastIndex(this);
        FEof = true;
        DataEvent(deDataSetScroll, P->Cur - Old);
    }
    if (Found < 0) {
        return false;
    }
    FBof = FEof = false;
    return true;
}

std::vector<TValue> TDataSet::Lookup(const std::string& KeyFields,
                                     const std::vector<TValue>& KeyValues,
                                     const std::string& ResultFields) const {
    // A paged source finds the record's row without placing it among the others.
    std::optional<size_t> Row;
    if (P->Paged) {
        const TLocateKeys L = LocateKeysOf(this, KeyFields, KeyValues);
        if (L.Stored) {
            Row = P->Paged->LookupRecord(L.Columns, L.Keys, false, false);
        }
    }
    if (!Row) {
        const int Found = FindRecordIndex(KeyFields, KeyValues, {}, false);
        Row = Found < 0 ? PagedNoRecord : P->VisToStore(size_t(Found));
    }
    if (*Row == PagedNoRecord) {
        return {};
    }
    std::vector<TValue> Values;
    const TRowRef Ref{nullptr, *Row};
    for (const std::string& Name : TDataSetAccess::SplitNames(ResultFields)) {
        const TField* F = FieldByName(Name);
        Values.push_back(Ref.StoreRow < FStore.RowCount()
                             ? TDataSetAccess::RowValue(this, FStore, Ref, F)
                             : TValue{});
    }
    return Values;
}
