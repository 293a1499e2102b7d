// Inside the dataset: the private state behind TDataSet and the helpers that its source files
// (lifecycle, navigation, editing, values, lookups, filter, events) share.
#pragma once

#include "data_set.h"
#include "field.h"
#include "filter.h"
#include "paged_records.h"

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr size_t DataSetNoRow = std::numeric_limits<size_t>::max();

// Where a value is read from: the edit buffer, or a store row.
struct TRowRef {
    const std::vector<TValue>* Buffer = nullptr;
    size_t StoreRow = DataSetNoRow;
};

// A hash of one (or several, joined) key columns: key value -> first store row holding it.
struct TLookupIndex {
    std::string KeyNames;
    uint64_t Version = 0;
    bool Valid = false;
    std::vector<int> Cols;
    std::vector<TFieldType> Types;
    TStorageClass Class = TStorageClass::scText;
    bool Composite = false;
    std::unordered_map<int64_t, uint32_t> Ints;
    std::unordered_map<double, uint32_t> Floats;
    std::unordered_map<std::string, uint32_t> Texts;
    std::vector<std::pair<std::string, TField*>> Results; // result fields by name
};

struct TDataSet::TPrivate {
    // Visible rows: the store rows in order when filtered; the identity otherwise.
    bool UseVisible = false;
    std::vector<uint32_t> Visible;
    std::shared_ptr<const TCompiledFilter> Compiled; // for FFilter and FFilterOptions

    int Cur = -1; // display index of the current record, -1 when there is none

    std::vector<TValue> Buffer; // dsEdit/dsInsert: one value per store column
    // dsEdit of a paged source: the record as Edit read it, to find that it is still the one
    // at the cursor when posting (pages may have been read again meanwhile).
    std::vector<TValue> EditOriginal;
    bool Modified = false;
    int InsertPos = -1; // dsInsert: display index of the new record
    bool Appending = false;
    int PrevCur = -1; // dsInsert: where Cancel goes back to

    TDataSetState DisableState = dsInactive;
    bool DisabledActive = false;
    bool DisabledLayout = false;

    std::vector<TDataSource*> Sources;
    bool DefaultFields = false;
    bool CreatingDefaults = false;

    uint64_t StoreVersion = 1; // lookups into this dataset rebuild when it moves
    uint64_t LayoutStamp = 1;  // key-field caches of lookup fields
    uint64_t Mods = 1;         // calculated-field cache
    std::vector<std::unique_ptr<TLookupIndex>> LookupIndexes;

    // Calculated fields: values of the record last calculated.
    std::vector<TValue> CalcValues;
    bool CalcValid = false;
    bool CalcBuffer = false;
    size_t CalcRow = DataSetNoRow;
    uint64_t CalcStamp = 0;
    bool InCalc = false;
    const TRowRef* ReadCtx = nullptr; // while OnCalcFields runs for a record

    // Set while a paged source holds the visible records instead.
    TPagedRecords* Paged = nullptr;
    // Every renumbering of a paged source added together: an index kept across a call that
    // may read (and so renumber) is brought up to date by the difference.
    long long Renumbered = 0;
    int SinceRenumbered(int Index, long long Before) const {
        return Index + static_cast<int>(Renumbered - Before);
    }

    size_t StoredCount(const TRecordStore& S) const {
        if (Paged) {
            return Paged->Count();
        }
        return UseVisible ? Visible.size() : S.RowCount();
    }
    // Whether visible record V exists (a paged source answers without counting them all).
    bool HasVisible(const TRecordStore& S, size_t V) const {
        return Paged ? Paged->HasRecord(V) : V < StoredCount(S);
    }
    // Whether display index D exists (with Inserting, the pending new record at InsertPos is
    // one), asked without counting a paged source's records.
    bool HasShown(const TRecordStore& S, bool Inserting, int D) const {
        if (Inserting) {
            if (D == InsertPos) {
                return true;
            }
            D -= D > InsertPos ? 1 : 0;
        }
        return D >= 0 && HasVisible(S, size_t(D));
    }
    size_t VisToStore(size_t V) const {
        if (Paged) {
            return Paged->StoreRow(V);
        }
        return UseVisible ? Visible[V] : V;
    }
};

// The helpers shared by the dataset's source files; a friend of TDataSet and TField.
struct TDataSetAccess {
    // Names separated by ';', blanks around each trimmed, empty ones left out.
    static std::vector<std::string> SplitNames(const std::string& Names);
    // Raises "Cannot perform this operation on a closed dataset" unless D is open.
    static void CheckActive(const TDataSet* D);
    // The index of the last visible record (-1: none). A paged source learns that others
    // deleted records only when it reads where they were, so its count is checked against the
    // last record itself.
    static int LastIndex(const TDataSet* D);
    // The filter Text compiled against D's fields; null for an empty text. Throws EFilterError.
    static std::shared_ptr<const TCompiledFilter>
    CompileFor(const TDataSet* D, const std::string& Text, TFilterOptions Options);
    // The fields named by F's KeyFields in D, cached until D's fields change.
    static const std::vector<TField*>& KeyFieldsOf(const TDataSet* D, const TField* F) {
        TDataSet::TPrivate& Pv = *D->P;
        if (F->FKeyCacheStamp != Pv.LayoutStamp) {
            F->FKeyCache.clear();
            for (const std::string& N : SplitNames(F->KeyFields())) {
                F->FKeyCache.push_back(D->FindField(N));
            }
            F->FKeyCacheStamp = Pv.LayoutStamp;
        }
        return F->FKeyCache;
    }
    // Finds (building when stale) the hash of KeyNames in L and the first store row whose keys
    // equal Keys; DataSetNoRow when none.
    static size_t LookupRow(const TDataSet* L, const std::string& KeyNames, TValue* Keys,
                            size_t Count, TLookupIndex** IndexOut);
    // Value of Field in the record Ref points at.
    static TValue RowValue(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                           const TField* Field);
    static TValue CalcValue(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                            const TField* F);
    // The record of visible record number RecNo (1-based), as ValueAt reads it; false when
    // there is none.
    static bool RowAt(const TDataSet* D, int RecNo, TRowRef& Ref);
    // Whether Field is NULL in the record Ref points at: blank, and not an empty text as read.
    static bool RowHoldsNull(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                             const TField* Field);
};
