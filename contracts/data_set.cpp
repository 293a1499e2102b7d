// The dataset's lifecycle and fields: opening (field definitions, the store, default or
// persistent fields bound by name, lookups, the filter), closing, refreshing, and the field list.
#include "data_set_private.h"
#include "same_text.h"

#include "data_source.h"

#include <algorithm>
#include <cctype>

namespace {

// Types whose stored values share one form, so a field of one may show a definition of another.
int TypeGroup(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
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

// "ftFloat" -> "Float"
const char* TypeTitle(TFieldType T) {
    return FieldTypeName(T) + 2;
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
    if (Loading()) {
        FStreamedActive = Value;
        return;
    }
    if (Value) {
        Open();
    } else {
        Close();
    }
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        Open();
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
            for (const std::string& K : TDataSetAccess::SplitNames(F->KeyFields())) {
                if (!FindField(K)) {
                    DatabaseError("Field '" + K + "' not found", this);
                }
            }
            if (F->LookupDataSet() != this && !F->LookupDataSet()->Active()) {
                F->LookupDataSet()->Open(); // as the platform: a lookup needs its dataset open
            }
        }
        ++P->LayoutStamp;
        P->Compiled = TDataSetAccess::CompileFor(this, FFilter, FFilterOptions);
    } catch (...) {
        P->CreatingDefaults = false;
        try {
            InternalClose();
        } catch (...) {
        }
        P->Paged = nullptr;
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
    P->Paged = nullptr;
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

void TDataSet::Refresh() {
    if (!Active()) {
        DatabaseError("Cannot perform this operation on a closed dataset", this);
    }
    CheckBrowseMode();
    InternalRefresh();
    NotifyStoreChanged();
}

void TDataSet::SetPagedRecords(TPagedRecords* Records) {
    P->Paged = Records;
    StoreRowsReplaced();
}

TPagedRecords* TDataSet::PagedRecords() const {
    return P->Paged;
}

void TDataSet::StoreRowsReplaced() {
    ++P->StoreVersion;
    ++P->Mods;
}

void TDataSet::NotifyStoreChanged() {
    ++P->StoreVersion;
    ++P->Mods;
    if (!Active()) {
        return;
    }
    // Records that were paged and are now all in the store are selected here for the first time.
    if (P->UseVisible || (!P->Paged && ((FFiltered && P->Compiled) || !FSortField.empty()))) {
        SelectVisibleRows();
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

// --- fields --------------------------------------------------------------------------------------

TField* TDataSet::FindField(const std::string& Name) const {
    // Names are found whatever their letter case, but one spelt exactly wins, so that columns
    // differing only in case (a server's "Name" and name) are each found.
    TField* Caseless = nullptr;
    for (TField* F : FFields) {
        if (F->FieldName() == Name) {
            return F;
        }
        if (!Caseless && SameText(F->FieldName(), Name)) {
            Caseless = F;
        }
    }
    return Caseless;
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
