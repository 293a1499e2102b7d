// The dataset: lifecycle, the cursor over the visible records, editing with the platform's
// events, fields and their binding to the store, lookups through a hash, the filter plumbing
// and the events that reach the data sources.
#include "data_set.h"

#include "data_source.h"
#include "field.h"
#include "filter.h"
#include "value_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

constexpr size_t NoRow = std::numeric_limits<size_t>::max();

bool SameText(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) ==
                      std::tolower(static_cast<unsigned char>(Y));
           });
}

std::vector<std::string> SplitNames(const std::string& Names) {
    std::vector<std::string> R;
    size_t Start = 0;
    while (true) {
        size_t End = Names.find(';', Start);
        std::string N = Names.substr(Start, End == std::string::npos ? End : End - Start);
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

// Types whose stored values share one form, so a field of one may show a definition of another.
int TypeGroup(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return 1;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 2;
    case ftString:
    case ftMemo:
        return 3;
    case ftBytes:
    case ftBlob:
    case ftGraphic:
        return 4;
    default:
        return 100 + T;
    }
}

const char* TypeTitle(TFieldType T) {
    return FieldTypeName(T) + 2;
} // "ftFloat" -> "Float"

// Key for a composite lookup: the texts of the values joined by a separator no value holds.
std::string CompositeKey(const TValue* Keys, size_t Count, const std::vector<TFieldType>& Types) {
    std::string R;
    for (size_t I = 0; I < Count; ++I) {
        if (I) {
            R += '\x1f';
        }
        const TValue& V = Keys[I];
        if (auto* S = std::get_if<std::string>(&V)) {
            R += *S;
        } else if (auto* N = std::get_if<int64_t>(&V)) {
            R += FormatValue(
                StorageClassOf(Types[I]) == TStorageClass::scInteger ? Types[I] : ftInteger, *N);
        } else if (auto* D = std::get_if<double>(&V)) {
            R += FormatValue(ftFloat, *D);
        }
    }
    return R;
}

// The filter Text compiled against D's fields; null for an empty text. Throws EFilterError.
std::shared_ptr<const TCompiledFilter> CompileFor(const TDataSet* D, const std::string& Text,
                                                  TFilterOptions Options) {
    if (Text.empty()) {
        return nullptr;
    }
    return TCompiledFilter::Compile(
        Text, Options, [D](const std::string& Name) -> std::optional<TFilterColumn> {
            TField* F = D->FindField(Name);
            if (!F) {
                return std::nullopt;
            }
            return TFilterColumn{F->FieldName(), F->DataType(), F->FieldKind(), F->StoreColumn()};
        });
}

// Empties Store and gives it one column per definition, in the storage class of its type.
void ResetStoreToDefs(TRecordStore& Store, const TFieldDefs& Defs) {
    std::vector<TStorageClass> Classes;
    for (int I = 0; I < Defs.Count(); ++I) {
        Classes.push_back(StorageClassOf(Defs.Items(I).DataType));
    }
    Store.Reset(Classes);
}

} // namespace

void DatabaseError(const std::string& Message, const TComponent* Component) {
    if (Component && !Component->Name().empty()) {
        throw EDatabaseError(Component->Name() + ": " + Message);
    }
    throw EDatabaseError(Message);
}

// Where a value is read from: the edit buffer, or a store row.
struct TRowRef {
    const std::vector<TValue>* Buffer = nullptr;
    size_t StoreRow = NoRow;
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
    size_t CalcRow = NoRow;
    uint64_t CalcStamp = 0;
    bool InCalc = false;
    const TRowRef* ReadCtx = nullptr; // while OnCalcFields runs for a record

    size_t StoredCount(const TRecordStore& S) const {
        return UseVisible ? Visible.size() : S.RowCount();
    }
    size_t VisToStore(size_t V) const { return UseVisible ? Visible[V] : V; }
};

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), P(std::make_unique<TPrivate>()) {}

TDataSet::~TDataSet() {
    // Data sources and lookup fields elsewhere drop their references while this is whole.
    BeginDestroy();
    FState = dsInactive;
    try {
        InternalClose();
    } catch (...) {
    }
    FreeFields();
    for (TDataSource* S : std::vector<TDataSource*>(P->Sources)) {
        S->SetDataSet(nullptr);
    }
}

void TDataSet::FreeFields() {
    std::vector<TField*> Fields;
    Fields.swap(FFields);
    // All are detached before any goes, so that no destructor reaches back into this dataset.
    for (TField* F : Fields) {
        F->FDataSet = nullptr;
    }
    for (TField* F : Fields) {
        delete F;
    }
}

void TDataSet::AddFieldsFromDefs() {
    for (int I = 0; I < FFieldDefs.Count(); ++I) {
        const TFieldDef& D = FFieldDefs.Items(I);
        TField* F = CreateFieldOfType(this, D.DataType);
        F->SetFieldName(D.Name);
        F->SetSize(D.Size);
        F->SetRequired(D.Required);
        AddField(F);
    }
}

// --- lifecycle ---------------------------------------------------------------------------------

void TDataSet::SetActive(bool Value) {
    if (Value) {
        Open();
    } else {
        Close();
    }
}

void TDataSet::Open() {
    if (Active()) {
        return;
    }
    if (FBeforeOpen) {
        FBeforeOpen(this);
    }
    bool CreatedDefaults = false;
    try {
        InternalInitFieldDefs();
        if (FFieldDefs.Count() == 0 && !FFields.empty()) {
            // A dataset given only fields (a memory table, say) defines itself from them.
            for (TField* F : FFields) {
                if (F->FieldKind() == fkData) {
                    FFieldDefs.Add(F->FieldName(), F->DataType(), F->Size(), F->Required());
                }
            }
        }
        ResetStoreToDefs(FStore, FFieldDefs);
        InternalOpen();
        if (FStore.ColumnCount() != size_t(FFieldDefs.Count())) {
            if (FStore.RowCount() != 0) {
                DatabaseError("The record store does not match the field definitions", this);
            }
            ResetStoreToDefs(FStore, FFieldDefs);
        }
        // Fields: default ones from the definitions, or the persistent ones bound by name.
        if (FFields.empty()) {
            P->CreatingDefaults = true;
            AddFieldsFromDefs();
            P->CreatingDefaults = false;
            P->DefaultFields = !FFields.empty();
            CreatedDefaults = true;
        }
        for (int I = 0; I < int(FFields.size()); ++I) {
            TField* F = FFields[I];
            if (F->FieldKind() != fkData) {
                F->SetStoreColumn(-1);
                continue;
            }
            int Def = FFieldDefs.IndexOf(F->FieldName());
            if (Def < 0) {
                DatabaseError("Field '" + F->FieldName() + "' not found", this);
            }
            TFieldType DT = FFieldDefs.Items(Def).DataType;
            if (TypeGroup(DT) != TypeGroup(F->DataType())) {
                DatabaseError("Type mismatch for field '" + F->FieldName() + "', expecting: " +
                                  TypeTitle(F->DataType()) + " actual: " + TypeTitle(DT),
                              this);
            }
            F->SetStoreColumn(Def);
        }
        for (TField* F : FFields) {
            if (F->FieldKind() != fkLookup) {
                continue;
            }
            if (!F->LookupDataSet() || F->KeyFields().empty() || F->LookupKeyFields().empty() ||
                F->LookupResultField().empty()) {
                DatabaseError("Lookup information for field '" + F->FieldName() + "' is incomplete",
                              this);
            }
            for (const std::string& K : SplitNames(F->KeyFields())) {
                if (!FindField(K)) {
                    DatabaseError("Field '" + K + "' not found", this);
                }
            }
            if (F->LookupDataSet() != this && !F->LookupDataSet()->Active()) {
                F->LookupDataSet()->Open(); // as the platform: a lookup needs its dataset open
            }
        }
        ++P->LayoutStamp;
        P->Compiled = CompileFor(this, FFilter, FFilterOptions);
    } catch (...) {
        P->CreatingDefaults = false;
        try {
            InternalClose();
        } catch (...) {
        }
        FStore.Reset({});
        P->Compiled.reset();
        if (CreatedDefaults) {
            FreeFields();
            P->DefaultFields = false;
        }
        throw;
    }
    SelectVisibleRows();
    P->Buffer.clear();
    P->Modified = false;
    CursorToFirst();
    ++P->StoreVersion;
    ++P->Mods;
    P->LookupIndexes.clear();
    FState = dsBrowse;
    DataEvent(deActiveChange);
    if (FAfterOpen) {
        FAfterOpen(this);
    }
    if (!IsEmpty() && FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::Close() {
    if (!Active()) {
        return;
    }
    if (FBeforeClose) {
        FBeforeClose(this);
    }
    P->Buffer.clear();
    P->Modified = false;
    FState = dsInactive;
    DataEvent(deActiveChange);
    InternalClose();
    FStore.Reset({});
    P->Visible.clear();
    P->Visible.shrink_to_fit();
    P->UseVisible = false;
    P->Compiled.reset();
    P->Cur = -1;
    FBof = FEof = true;
    ++P->StoreVersion;
    ++P->Mods;
    P->LookupIndexes.clear();
    if (P->DefaultFields) {
        // As the platform: fields made from the definitions at Open go at Close.
        FreeFields();
        P->DefaultFields = false;
        ++P->LayoutStamp;
        DataEvent(deLayoutChange);
    }
    if (FAfterClose) {
        FAfterClose(this);
    }
}

// --- navigation ----------------------------------------------------------------------------------

int TDataSet::RecordCount() const {
    if (!Active()) {
        return 0;
    }
    return static_cast<int>(P->StoredCount(FStore)) + (FState == dsInsert ? 1 : 0);
}

int TDataSet::RecNo() const {
    return Active() && P->Cur >= 0 ? P->Cur + 1 : 0;
}

namespace {
void CheckActiveSet(const TDataSet* D) {
    if (!D->Active()) {
        DatabaseError("Cannot perform this operation on a closed dataset", D);
    }
}
} // namespace

void TDataSet::CursorToFirst() {
    size_t N = P->StoredCount(FStore);
    P->Cur = N ? 0 : -1;
    FBof = true;
    FEof = N == 0;
}

void TDataSet::First() {
    CheckActiveSet(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Old = P->Cur;
    CursorToFirst();
    if (P->Cur != Old) {
        DataEvent(deDataSetScroll, P->Cur - Old);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::Last() {
    CheckActiveSet(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Old = P->Cur;
    size_t N = P->StoredCount(FStore);
    P->Cur = static_cast<int>(N) - 1;
    FEof = true;
    FBof = N == 0;
    if (P->Cur != Old) {
        DataEvent(deDataSetScroll, P->Cur - Old);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int Distance) {
    CheckActiveSet(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Moved = 0;
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = FEof = false;
        int N = static_cast<int>(P->StoredCount(FStore));
        int Target = P->Cur + Distance;
        if (Target >= N) {
            Target = N - 1;
            FEof = true;
        }
        if (Target < 0) {
            Target = N ? 0 : -1;
            FBof = true;
        }
        if (N == 0) {
            FBof = FEof = true;
        }
        Moved = Target - P->Cur;
        P->Cur = Target;
        if (Moved != 0) {
            DataEvent(deDataSetScroll, Moved);
        }
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
    return Moved;
}

void TDataSet::SetRecNo(int Value) {
    CheckActiveSet(this);
    CheckBrowseMode();
    int N = static_cast<int>(P->StoredCount(FStore));
    if (N == 0) {
        return;
    }
    Value = std::clamp(Value, 1, N);
    if (Value - 1 == P->Cur) {
        return;
    }
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Old = P->Cur;
    P->Cur = Value - 1;
    FBof = FEof = false;
    DataEvent(deDataSetScroll, P->Cur - Old);
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

// --- editing
// ---------------------------------------------------------------------------------------

namespace {
void SetStateEvent(TDataSet* D, TDataSetState Old) {
    if (D->State() == Old) {
        return;
    }
    if ((Old == dsInactive) != (D->State() == dsInactive)) {
        D->DataEvent(deActiveChange);
    } else {
        D->DataEvent(deUpdateState);
    }
}
} // namespace

void TDataSet::CheckBrowseMode() {
    CheckActiveSet(this);
    if (FState == dsEdit || FState == dsInsert) {
        DataEvent(deUpdateRecord);
        if (P->Modified) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::Insert() {
    StartInsert(false);
}

void TDataSet::Append() {
    StartInsert(true);
}

void TDataSet::StartInsert(bool Appending) {
    CheckActiveSet(this);
    CheckBrowseMode();
    if (!CanModify()) {
        DatabaseError("Cannot modify a read-only dataset", this);
    }
    if (FBeforeInsert) {
        FBeforeInsert(this);
    }
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    P->Appending = Appending;
    if (Appending) {
        const int N = static_cast<int>(P->StoredCount(FStore));
        P->InsertPos = N;
        P->PrevCur = N - 1;
    } else {
        P->InsertPos = P->Cur < 0 ? 0 : P->Cur;
        P->PrevCur = P->Cur;
    }
    P->Cur = P->InsertPos;
    P->Buffer.assign(FStore.ColumnCount(), TValue{});
    ++P->Mods;
    TDataSetState Old = FState;
    FState = dsInsert;
    SetStateEvent(this, Old);
    try {
        if (FOnNewRecord) {
            FOnNewRecord(this);
        }
    } catch (...) {
        P->Buffer.clear();
        P->Cur = P->PrevCur;
        FState = dsBrowse;
        SetStateEvent(this, dsInsert);
        DataEvent(deDataSetChange);
        throw;
    }
    P->Modified = false;
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    if (FAfterInsert) {
        FAfterInsert(this);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::Edit() {
    CheckActiveSet(this);
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    if (P->StoredCount(FStore) == 0) {
        Insert(); // as the platform: editing an empty dataset starts a new record
        return;
    }
    if (!CanModify()) {
        DatabaseError("Cannot modify a read-only dataset", this);
    }
    if (FBeforeEdit) {
        FBeforeEdit(this);
    }
    size_t Row = P->VisToStore(static_cast<size_t>(P->Cur));
    P->Buffer.resize(FStore.ColumnCount());
    for (size_t C = 0; C < FStore.ColumnCount(); ++C) {
        P->Buffer[C] = FStore.Get(Row, C);
    }
    P->Modified = false;
    ++P->Mods;
    FState = dsEdit;
    SetStateEvent(this, dsBrowse);
    DataEvent(deRecordChange);
    if (FAfterEdit) {
        FAfterEdit(this);
    }
}

void TDataSet::Post() {
    CheckActiveSet(this);
    if (FState != dsEdit && FState != dsInsert) {
        DatabaseError("Dataset not in edit or insert mode", this);
    }
    DataEvent(deUpdateRecord); // controls write their pending text first
    if (FState != dsEdit && FState != dsInsert) {
        return; // a control's handler ended the edit itself
    }
    if (FBeforePost) {
        FBeforePost(this);
    }
    for (TField* F : FFields) {
        if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData &&
            F->DataType() != ftAutoInc && F->StoreColumn() >= 0 &&
            IsNullValue(P->Buffer[F->StoreColumn()])) {
            throw EDatabaseError("Field '" + F->DisplayLabel() + "' must have a value");
        }
    }
    if (FState == dsEdit) {
        size_t Row = P->VisToStore(static_cast<size_t>(P->Cur));
        InternalPost(P->Buffer, false, Row);
        for (size_t C = 0; C < FStore.ColumnCount(); ++C) {
            FStore.Set(Row, C, P->Buffer[C]);
        }
        if (P->UseVisible && !P->Compiled->Matches(FStore, Row)) {
            // As the platform: a record that no longer matches leaves the visible records.
            P->Visible.erase(P->Visible.begin() + P->Cur);
            P->Cur = std::min<int>(P->Cur, static_cast<int>(P->Visible.size()) - 1);
        }
    } else {
        size_t N = P->StoredCount(FStore);
        size_t At = (P->Appending || size_t(P->InsertPos) >= N)
                        ? FStore.RowCount()
                        : P->VisToStore(size_t(P->InsertPos));
        InternalPost(P->Buffer, true, At);
        At = FStore.InsertRow(At);
        for (size_t C = 0; C < FStore.ColumnCount(); ++C) {
            FStore.Set(At, C, P->Buffer[C]);
        }
        if (P->UseVisible) {
            for (uint32_t& R : P->Visible) {
                if (R >= At) {
                    ++R;
                }
            }
            if (P->Compiled->Matches(FStore, At)) {
                auto It = std::lower_bound(P->Visible.begin(), P->Visible.end(), uint32_t(At));
                P->Cur = static_cast<int>(It - P->Visible.begin());
                P->Visible.insert(It, uint32_t(At));
            } else {
                P->Cur = std::min<int>(P->InsertPos, static_cast<int>(P->Visible.size()) - 1);
            }
        } else {
            P->Cur = static_cast<int>(At);
        }
    }
    ReturnToBrowse(FState, true);
    if (FAfterPost) {
        FAfterPost(this);
    }
}

void TDataSet::ReturnToBrowse(TDataSetState Old, bool StoreChanged) {
    P->Buffer.clear();
    P->Modified = false;
    P->InsertPos = -1;
    FBof = FEof = P->StoredCount(FStore) == 0;
    if (StoreChanged) {
        ++P->StoreVersion;
    }
    ++P->Mods;
    FState = dsBrowse;
    SetStateEvent(this, Old);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    if (FBeforeCancel) {
        FBeforeCancel(this);
    }
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    TDataSetState Old = FState;
    if (Old == dsInsert) {
        int N = static_cast<int>(P->StoredCount(FStore));
        P->Cur = std::min(std::max(P->PrevCur, N ? 0 : -1), N - 1);
        if (!P->Appending && P->InsertPos < N) {
            P->Cur = P->InsertPos; // back on the record the new one was to precede
        }
    }
    ReturnToBrowse(Old, false);
    if (FAfterCancel) {
        FAfterCancel(this);
    }
}

void TDataSet::Delete() {
    CheckActiveSet(this);
    if (FState == dsInsert) {
        Cancel(); // as the platform: deleting a new record drops it
        return;
    }
    if (!CanModify()) {
        DatabaseError("Cannot modify a read-only dataset", this);
    }
    if (P->StoredCount(FStore) == 0) {
        DatabaseError("Cannot perform this operation on an empty dataset", this);
    }
    if (FBeforeDelete) {
        FBeforeDelete(this);
    }
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    size_t Row = P->VisToStore(static_cast<size_t>(P->Cur));
    InternalDelete(Row);
    FStore.DeleteRow(Row);
    if (P->UseVisible) {
        P->Visible.erase(P->Visible.begin() + P->Cur);
        for (uint32_t& R : P->Visible) {
            if (R > Row) {
                --R;
            }
        }
    }
    P->Cur = std::min(P->Cur, static_cast<int>(P->StoredCount(FStore)) - 1);
    ReturnToBrowse(FState, true);
    if (FAfterDelete) {
        FAfterDelete(this);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

// --- fields
// ----------------------------------------------------------------------------------------

TField* TDataSet::FindField(const std::string& Name) const {
    for (TField* F : FFields) {
        if (SameText(F->FieldName(), Name)) {
            return F;
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& Name) const {
    TField* F = FindField(Name);
    if (!F) {
        DatabaseError("Field '" + Name + "' not found", this);
    }
    return F;
}

void TDataSet::CreateFieldsFromDefs() {
    if (Active()) {
        DatabaseError("Cannot perform this operation on an open dataset", this);
    }
    DestroyFields();
    AddFieldsFromDefs();
    P->DefaultFields = false;
    FPersistentFields = !FFields.empty();
}

void TDataSet::DestroyFields() {
    if (Active()) {
        DatabaseError("Cannot perform this operation on an open dataset", this);
    }
    const bool HadFields = !FFields.empty();
    FreeFields();
    FPersistentFields = false;
    P->DefaultFields = false;
    ++P->LayoutStamp;
    ++P->StoreVersion;
    if (HadFields) {
        DataEvent(deLayoutChange);
    }
}

void TDataSet::AddField(TField* Field) {
    if (!Field || std::find(FFields.begin(), FFields.end(), Field) != FFields.end()) {
        return;
    }
    FFields.push_back(Field);
    Field->FDataSet = this;
    if (!P->CreatingDefaults) {
        FPersistentFields = true;
    }
    ++P->LayoutStamp;
    ++P->StoreVersion; // a lookup's result field may be this one
    DataEvent(deLayoutChange);
}

void TDataSet::RemoveField(TField* Field) {
    auto It = std::find(FFields.begin(), FFields.end(), Field);
    if (It == FFields.end()) {
        return;
    }
    FFields.erase(It);
    Field->FDataSet = nullptr;
    if (FFields.empty()) {
        FPersistentFields = false;
        P->DefaultFields = false;
    }
    ++P->LayoutStamp;
    ++P->StoreVersion;
    if (!Destroying()) {
        DataEvent(deLayoutChange);
    }
}

// --- values
// ------------------------------------------------------------------------------------------

namespace {
// A looked-up value in the form of the lookup field's type.
TValue ConvertForField(const TValue& V, TFieldType To, TFieldType From) {
    if (IsNullValue(V) || StorageClassOf(To) == StorageClassOf(From)) {
        return V;
    }
    std::string Text = FormatValue(From, V);
    if (StorageClassOf(To) == TStorageClass::scText) {
        return Text;
    }
    try {
        return ParseValue(To, Text);
    } catch (const EConvertError&) {
        return {};
    }
}
} // namespace

// Value of Field in the record Ref points at.
static TValue RowValueOf(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                         const TField* Field);

TValue TDataSet::FieldValue(const TField* Field) const {
    if (!Field || !Active()) {
        return {};
    }
    TRowRef Ref;
    if (P->ReadCtx) {
        Ref = *P->ReadCtx;
    } else if (FState == dsEdit || FState == dsInsert) {
        Ref.Buffer = &P->Buffer;
        Ref.StoreRow = FState == dsEdit ? P->VisToStore(size_t(P->Cur)) : NoRow;
    } else if (P->Cur >= 0) {
        Ref.StoreRow = P->VisToStore(size_t(P->Cur));
    } else {
        return {};
    }
    return RowValueOf(this, FStore, Ref, Field);
}

void TDataSet::SetFieldValue(TField* Field, const TValue& Value) {
    if (Field->FieldKind() == fkLookup) {
        DatabaseError("Field '" + Field->DisplayLabel() +
                      "' is a lookup field and cannot be modified; set its key field '" +
                      Field->KeyFields() + "' instead");
    }
    if (Field->FieldKind() == fkCalculated) {
        if (!P->InCalc) {
            DatabaseError("Field '" + Field->DisplayLabel() + "' cannot be modified");
        }
        int I = Field->Index();
        if (I >= 0 && size_t(I) < P->CalcValues.size()) {
            P->CalcValues[I] = Field->ConvertValue(Value);
        }
        return;
    }
    CheckActiveSet(this);
    if (P->InCalc) {
        DatabaseError("Field '" + Field->DisplayLabel() + "' cannot be modified while calculating",
                      this);
    }
    if (FState != dsEdit && FState != dsInsert) {
        DatabaseError("Dataset not in edit or insert mode", this);
    }
    if (Field->ReadOnly()) {
        DatabaseError("Field '" + Field->DisplayLabel() + "' cannot be modified");
    }
    int Col = Field->StoreColumn();
    if (Col < 0 || size_t(Col) >= P->Buffer.size()) {
        DatabaseError("Field '" + Field->DisplayLabel() + "' has no stored value", this);
    }
    TValue V = Field->ConvertValue(Value); // throws EConvertError; the buffer keeps its value
    P->Buffer[Col] = std::move(V);
    P->Modified = true;
    ++P->Mods;
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

// Friend-free access for the helpers below goes through this class-scope bridge.
struct TDataSetAccess {
    static TDataSet::TPrivate& Priv(const TDataSet* D) { return *D->P; }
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
    static size_t LookupRow(const TDataSet* L, const std::string& KeyNames, TValue* Keys,
                            size_t Count, TLookupIndex** IndexOut);
    static TValue CalcValue(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                            const TField* F);
};

// Finds (building when stale) the hash of KeyNames in L and the first store row whose keys
// equal Keys; NoRow when none.
size_t TDataSetAccess::LookupRow(const TDataSet* L, const std::string& KeyNames, TValue* Keys,
                                 size_t Count, TLookupIndex** IndexOut) {
    TDataSet::TPrivate& Pv = *L->P;
    TLookupIndex* Ix = nullptr;
    for (auto& I : Pv.LookupIndexes) {
        if (I->KeyNames == KeyNames) {
            Ix = I.get();
            break;
        }
    }
    if (!Ix) {
        Pv.LookupIndexes.push_back(std::make_unique<TLookupIndex>());
        Ix = Pv.LookupIndexes.back().get();
        Ix->KeyNames = KeyNames;
    }
    *IndexOut = Ix;
    const TRecordStore& S = L->Store();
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
            Ix->Class = Ix->Composite ? TStorageClass::scText : S.Column(Ix->Cols[0]).Class;
            size_t Rows = S.RowCount();
            if (!Ix->Composite) {
                const TColumn& C = S.Column(Ix->Cols[0]);
                for (size_t R = 0; R < Rows; ++R) {
                    if (C.Nulls[R]) {
                        continue;
                    }
                    switch (C.Class) {
                    case TStorageClass::scInteger:
                        Ix->Ints.emplace(C.Ints[R], uint32_t(R));
                        break;
                    case TStorageClass::scFloat:
                        Ix->Floats.emplace(C.Floats[R], uint32_t(R));
                        break;
                    case TStorageClass::scText:
                        Ix->Texts.emplace(C.Texts[R], uint32_t(R));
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
                    if (!AnyNull) {
                        Ix->Texts.emplace(CompositeKey(Vals.data(), Vals.size(), Ix->Types),
                                          uint32_t(R));
                    }
                }
            }
        }
    }
    if (!Ix->Valid || Count != Ix->Cols.size()) {
        return NoRow;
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
                    Keys[K] = double(*I);
                }
            }
        }
        auto It = Ix->Texts.find(CompositeKey(Keys, Count, Ix->Types));
        return It == Ix->Texts.end() ? NoRow : It->second;
    }
    const TValue& Key = Keys[0];
    switch (Ix->Class) {
    case TStorageClass::scInteger: {
        int64_t I = 0;
        if (auto* P = std::get_if<int64_t>(&Key)) {
            I = *P;
        } else if (auto* D = std::get_if<double>(&Key)) {
            if (*D != double(int64_t(*D))) {
                return NoRow;
            }
            I = int64_t(*D);
        } else {
            try {
                TValue R = ParseValue(Ix->Types[0], std::get<std::string>(Key));
                if (!std::holds_alternative<int64_t>(R)) {
                    return NoRow;
                }
                I = std::get<int64_t>(R);
            } catch (const EConvertError&) {
                return NoRow;
            }
        }
        auto It = Ix->Ints.find(I);
        return It == Ix->Ints.end() ? NoRow : It->second;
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
                if (auto* F = std::get_if<double>(&R)) {
                    D = *F;
                } else if (auto* I = std::get_if<int64_t>(&R)) {
                    D = double(*I);
                } else {
                    return NoRow;
                }
            } catch (const EConvertError&) {
                return NoRow;
            }
        }
        auto It = Ix->Floats.find(D);
        return It == Ix->Floats.end() ? NoRow : It->second;
    }
    case TStorageClass::scText: {
        std::string T;
        if (auto* S = std::get_if<std::string>(&Key)) {
            T = *S;
        } else if (auto* I = std::get_if<int64_t>(&Key)) {
            T = FormatValue(ftInteger, *I);
        } else {
            T = FormatValue(ftFloat, std::get<double>(Key));
        }
        auto It = Ix->Texts.find(T);
        return It == Ix->Texts.end() ? NoRow : It->second;
    }
    }
    return NoRow;
}

TValue TDataSetAccess::CalcValue(const TDataSet* D, const TRecordStore&, const TRowRef& Ref,
                                 const TField* F) {
    TDataSet::TPrivate& Pv = *D->P;
    int Index = F->Index();
    if (Index < 0) {
        return {};
    }
    bool IsBuffer = Ref.Buffer != nullptr;
    if (Pv.InCalc) {
        // Inside OnCalcFields: what has been set so far for the record being calculated.
        return size_t(Index) < Pv.CalcValues.size() ? Pv.CalcValues[Index] : TValue{};
    }
    if (!Pv.CalcValid || Pv.CalcBuffer != IsBuffer || Pv.CalcRow != Ref.StoreRow ||
        Pv.CalcStamp != Pv.Mods || Pv.CalcValues.size() != size_t(D->FieldCount())) {
        Pv.CalcValues.assign(D->FieldCount(), TValue{});
        Pv.CalcValid = true;
        Pv.CalcBuffer = IsBuffer;
        Pv.CalcRow = Ref.StoreRow;
        Pv.CalcStamp = Pv.Mods;
        if (D->OnCalcFields()) {
            TRowRef Ctx = Ref;
            const TRowRef* SavedCtx = Pv.ReadCtx;
            Pv.ReadCtx = &Ctx;
            Pv.InCalc = true;
            struct TRestore {
                TDataSet::TPrivate& Pv;
                const TRowRef* Saved;
                ~TRestore() {
                    Pv.ReadCtx = Saved;
                    Pv.InCalc = false;
                }
            } Restore{Pv, SavedCtx};
            try {
                D->OnCalcFields()(const_cast<TDataSet*>(D));
            } catch (...) {
                Pv.CalcValid = false;
                throw;
            }
        }
    }
    return size_t(Index) < Pv.CalcValues.size() ? Pv.CalcValues[Index] : TValue{};
}

static TValue RowValueOf(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                         const TField* Field) {
    switch (Field->FieldKind()) {
    case fkData: {
        int Col = Field->StoreColumn();
        if (Col < 0) {
            return {};
        }
        if (Ref.Buffer) {
            return size_t(Col) < Ref.Buffer->size() ? (*Ref.Buffer)[Col] : TValue{};
        }
        if (Ref.StoreRow >= Store.RowCount() || size_t(Col) >= Store.ColumnCount()) {
            return {};
        }
        return Store.Get(Ref.StoreRow, Col);
    }
    case fkLookup: {
        TDataSet* L = Field->LookupDataSet();
        if (!L || !L->Active()) {
            return {};
        }
        const std::vector<TField*>& KeyFields = TDataSetAccess::KeyFieldsOf(D, Field);
        if (KeyFields.empty()) {
            return {};
        }
        // One key (the usual case) needs no allocation.
        TValue Single;
        std::vector<TValue> Many;
        TValue* Keys = &Single;
        if (KeyFields.size() > 1) {
            Many.resize(KeyFields.size());
            Keys = Many.data();
        }
        for (size_t I = 0; I < KeyFields.size(); ++I) {
            TField* K = KeyFields[I];
            if (!K || K == Field) {
                return {};
            }
            Keys[I] = RowValueOf(D, Store, Ref, K);
            if (IsNullValue(Keys[I])) {
                return {};
            }
        }
        TLookupIndex* Ix = nullptr;
        size_t Row =
            TDataSetAccess::LookupRow(L, Field->LookupKeyFields(), Keys, KeyFields.size(), &Ix);
        if (Row == NoRow) {
            return {};
        }
        TField* R = nullptr;
        for (auto& [Name, F] : Ix->Results) {
            if (Name == Field->LookupResultField()) {
                R = F;
                break;
            }
        }
        if (!R) {
            R = L->FindField(Field->LookupResultField());
            if (!R) {
                return {};
            }
            Ix->Results.emplace_back(Field->LookupResultField(), R);
        }
        TRowRef LRef;
        LRef.StoreRow = Row;
        TValue V = RowValueOf(L, L->Store(), LRef, R);
        return ConvertForField(V, Field->DataType(), R->DataType());
    }
    case fkCalculated:
        return TDataSetAccess::CalcValue(D, Store, Ref, Field);
    }
    return {};
}

TValue TDataSet::LookupValue(const std::string& KeyFieldName, const TValue& Key,
                             const std::string& ResultFieldName) const {
    if (!Active() || IsNullValue(Key)) {
        return {};
    }
    TValue Keys[1] = {Key};
    TLookupIndex* Ix = nullptr;
    size_t Row = TDataSetAccess::LookupRow(this, KeyFieldName, Keys, 1, &Ix);
    if (Row == NoRow) {
        return {};
    }
    TField* R = FindField(ResultFieldName);
    if (!R) {
        return {};
    }
    TRowRef Ref;
    Ref.StoreRow = Row;
    return RowValueOf(this, FStore, Ref, R);
}

size_t TDataSet::StoreRowOf(int RecNo) const {
    if (!Active()) {
        return NoRow;
    }
    int D = RecNo - 1;
    if (D < 0 || D >= RecordCount()) {
        return NoRow;
    }
    if (FState == dsInsert) {
        if (D == P->InsertPos) {
            return NoRow;
        }
        if (D > P->InsertPos) {
            --D;
        }
    }
    return P->VisToStore(size_t(D));
}

TValue TDataSet::ValueAt(int RecNo, const TField* Field) const {
    if (!Active() || !Field) {
        return {};
    }
    if (Field->DataSet() != this) {
        DatabaseError("Field '" + Field->FieldName() + "' is not a field of this dataset", this);
    }
    int D = RecNo - 1;
    if (D < 0 || D >= RecordCount()) {
        return {};
    }
    TRowRef Ref;
    if ((FState == dsEdit || FState == dsInsert) && D == P->Cur) {
        Ref.Buffer = &P->Buffer;
        Ref.StoreRow = FState == dsEdit ? P->VisToStore(size_t(D)) : NoRow;
    } else {
        if (FState == dsInsert && D > P->InsertPos) {
            --D;
        }
        Ref.StoreRow = P->VisToStore(size_t(D));
    }
    return RowValueOf(this, FStore, Ref, Field);
}

std::string TDataSet::TextAt(int RecNo, const TField* Field) const {
    if (Field && Field->FieldKind() == fkData && Field->DataSet() == this &&
        StorageClassOf(Field->DataType()) == TStorageClass::scText && Field->StoreColumn() >= 0 &&
        !((FState == dsEdit || FState == dsInsert) && RecNo - 1 == P->Cur)) {
        size_t Row = StoreRowOf(RecNo);
        if (Row == NoRow) {
            return {};
        }
        const TColumn& C = FStore.Column(size_t(Field->StoreColumn()));
        return C.Nulls[Row] ? std::string() : C.Texts[Row];
    }
    if (!Field) {
        return {};
    }
    return Field->FormatText(ValueAt(RecNo, Field));
}

// --- filter
// ----------------------------------------------------------------------------------------

void TDataSet::SetFilter(const std::string& Value) {
    ChangeFilter(Value, FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    ChangeFilter(FFilter, Value);
}

void TDataSet::ChangeFilter(const std::string& Text, TFilterOptions Options) {
    if (!Active()) {
        FFilter = Text;
        FFilterOptions = Options;
        return;
    }
    if (Text != FFilter || Options != FFilterOptions) {
        auto Compiled = CompileFor(this, Text, Options); // throws: nothing changed
        CheckBrowseMode();
        FFilter = Text;
        FFilterOptions = Options;
        P->Compiled = std::move(Compiled);
    } else {
        CheckBrowseMode();
    }
    if (FFiltered) {
        RefilterAndGoFirst();
    }
}

void TDataSet::SetFiltered(bool Value) {
    if (!Active()) {
        FFiltered = Value;
        return;
    }
    CheckBrowseMode();
    FFiltered = Value;
    RefilterAndGoFirst();
}

void TDataSet::SelectVisibleRows() {
    P->Visible.clear();
    P->UseVisible = false;
    if (FFiltered && P->Compiled) {
        P->Compiled->SelectRows(FStore, P->Visible);
        P->UseVisible = true;
    } else {
        P->Visible.shrink_to_fit();
    }
}

void TDataSet::RefilterAndGoFirst() {
    SelectVisibleRows();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    CursorToFirst();
    DataEvent(deDataSetChange);
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::NotifyStoreChanged() {
    ++P->StoreVersion;
    ++P->Mods;
    if (!Active()) {
        return;
    }
    if (P->UseVisible) {
        P->Visible.clear();
        P->Compiled->SelectRows(FStore, P->Visible);
    }
    int N = static_cast<int>(P->StoredCount(FStore));
    bool WasEmpty = P->Cur < 0;
    if (FState != dsInsert) {
        P->Cur = std::min(std::max(P->Cur, N ? 0 : -1), N - 1);
    }
    if (N == 0) {
        FBof = FEof = true;
    } else if (WasEmpty) {
        FBof = true;
        FEof = false;
    }
    DataEvent(deDataSetChange);
}

// --- controls
// ----------------------------------------------------------------------------------------

void TDataSet::DisableControls() {
    if (FDisableCount++ == 0) {
        P->DisableState = FState;
        P->DisabledActive = false;
        P->DisabledLayout = false;
    }
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) {
        return;
    }
    if (--FDisableCount > 0) {
        return;
    }
    // One refresh for everything that happened meanwhile.
    bool ActiveFlip =
        (P->DisableState == dsInactive) != (FState == dsInactive) || P->DisabledActive;
    if (ActiveFlip) {
        DataEvent(deActiveChange);
    } else {
        if (P->DisabledLayout) {
            DataEvent(deLayoutChange);
        }
        if (FState != P->DisableState) {
            DataEvent(deUpdateState);
        }
    }
    if (Active()) {
        DataEvent(deDataSetChange);
    }
}

void TDataSet::AddDataSource(TDataSource* Source) {
    if (Source && std::find(P->Sources.begin(), P->Sources.end(), Source) == P->Sources.end()) {
        P->Sources.push_back(Source);
    }
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
    P->Sources.erase(std::remove(P->Sources.begin(), P->Sources.end(), Source), P->Sources.end());
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
    if (FDisableCount > 0 && Event != deUpdateRecord) {
        // Pending text is still collected (nothing typed may be lost); the rest waits for the
        // final EnableControls.
        if (Event == deActiveChange) {
            P->DisabledActive = true;
        } else if (Event == deLayoutChange) {
            P->DisabledLayout = true;
        }
        return;
    }
    if (P->Sources.empty()) {
        return;
    }
    std::vector<TDataSource*> Sources = P->Sources;
    for (TDataSource* S : Sources) {
        if (std::find(P->Sources.begin(), P->Sources.end(), S) != P->Sources.end()) {
            S->DataEvent(Event, Info);
        }
    }
}
