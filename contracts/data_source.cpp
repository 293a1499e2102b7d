// Data sources and data links: a data source passes its dataset's events to its links and
// re-binds them all when its dataset is replaced.
#include "data_source.h"

#include "field.h"

#include <algorithm>

// Passes dataset events down a chain: the source's DataEvent calls its links, each link's
// DataEvent turns the event code into one virtual hook, and a field link turns the hooks into its
// std::function callbacks. AddLink and RemoveLink keep the source's list and each link's back
// pointer in step, and send no events themselves. A hook may add or remove links, so the loops
// over live links walk a copy and look each link up in FLinks before calling it. On binding,
// deActiveChange goes first, then, for an open dataset, deLayoutChange and deDataSetChange.
TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    BeginDestroy();
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        RemoveFreeNotification(FDataSet);
        FDataSet = nullptr;
    }
    // The list is emptied and every back pointer cleared before the first hook runs, so a link
    // reacting to deActiveChange already finds no source and no dataset.
    std::vector<TDataLink*> Links;
    Links.swap(FLinks);
    for (TDataLink* L : Links) {
        L->FDataSource = nullptr;
    }
    for (TDataLink* L : Links) {
        L->DataEvent(deActiveChange, 0);
    }
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) {
        return;
    }
    // A dataset in destruction counts as null; the links are still told, and find themselves
    // without a dataset.
    if (ADataSet && ADataSet->Destroying()) {
        ADataSet = nullptr;
    }
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        RemoveFreeNotification(FDataSet);
    }
    // The new pointer is in place before any event goes out, because the hooks read DataSet() to
    // find out what they are bound to.
    FDataSet = ADataSet;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        FreeNotification(FDataSet);
    }
    // Every link re-binds to the new dataset, whatever its DisableControls count.
    std::vector<TDataLink*> Links = FLinks;
    for (TDataLink* L : Links) {
        // Compares pointers without following them, so a link that an earlier hook removed and
        // deleted is skipped untouched.
        if (std::find(FLinks.begin(), FLinks.end(), L) == FLinks.end()) {
            continue;
        }
        L->DataEvent(deActiveChange, 0);
        // Tested again after deActiveChange, since that hook may have closed or replaced the
        // dataset or removed this link.
        if (FDataSet && FDataSet->Active() &&
            std::find(FLinks.begin(), FLinks.end(), L) != FLinks.end()) {
            L->DataEvent(deLayoutChange, 0);
            L->DataEvent(deDataSetChange, 0);
        }
    }
}

TDataSetState TDataSource::State() const {
    return FDataSet ? FDataSet->State() : dsInactive;
}

void TDataSource::AddLink(TDataLink* Link) {
    if (!Link) {
        return;
    }
    // A link belongs to one source at a time, so it leaves its former one first. Adding it twice
    // to the same source keeps a single entry.
    if (Link->FDataSource && Link->FDataSource != this) {
        Link->FDataSource->RemoveLink(Link);
    }
    if (std::find(FLinks.begin(), FLinks.end(), Link) == FLinks.end()) {
        FLinks.push_back(Link);
    }
    Link->FDataSource = this;
}

void TDataSource::RemoveLink(TDataLink* Link) {
    // From the end: the controls of a form go in the reverse order of their making.
    if (auto It = std::find(FLinks.rbegin(), FLinks.rend(), Link); It != FLinks.rend()) {
        // A reverse iterator's base() is one element further on: with links A, B, C and It at B,
        // It.base() is C and std::next(It).base() is B, the one to erase.
        FLinks.erase(std::next(It).base());
    }
    // A link bound to another source keeps its pointer.
    if (Link && Link->FDataSource == this) {
        Link->FDataSource = nullptr;
    }
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
    // A link added by a hook during this round is not in the copy and misses this event.
    std::vector<TDataLink*> Links = FLinks;
    for (TDataLink* L : Links) {
        if (std::find(FLinks.begin(), FLinks.end(), L) != FLinks.end()) {
            L->DataEvent(Event, Info);
        }
    }
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FDataSet) {
        // Going through SetDataSet also tells the links, so none keeps a field of the departing
        // dataset.
        SetDataSet(nullptr);
    }
}

// --- TDataLink
// -------------------------------------------------------------------------------------

TDataLink::~TDataLink() {
    // No event is sent here: the derived part is already destroyed, so its overrides could not be
    // reached.
    if (FDataSource) {
        FDataSource->RemoveLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* Source) {
    if (Source == FDataSource) {
        return;
    }
    if (FDataSource) {
        FDataSource->RemoveLink(this);
    }
    if (Source) {
        Source->AddLink(this);
    }
    // Sent also when Source is null, so that the control can clear what it shows.
    DataEvent(deActiveChange, 0);
    if (Active()) {
        DataEvent(deLayoutChange, 0);
        DataEvent(deDataSetChange, 0);
    }
}

bool TDataLink::Active() const {
    TDataSet* D = DataSet();
    return D && D->Active();
}

void TDataLink::UpdateRecord() {
    // A call that comes back here while UpdateData is running returns at once.
    if (FUpdating) {
        return;
    }
    FUpdating = true;
    // Clears the flag also when UpdateData throws; left set, it would turn every later call into a
    // no-op.
    struct TReset {
        bool& B;
        ~TReset() { B = false; }
    } Reset{FUpdating};
    UpdateData();
}

// Info depends on the event: a TField pointer for deFieldChange, a distance for deDataSetScroll;
// the other cases ignore it.
void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
    switch (Event) {
    case deFieldChange:
        RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deRecordChange:
        RecordChanged(nullptr);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(static_cast<int>(Info));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deUpdateState:
        EditingChanged();
        break;
    case deActiveChange:
        ActiveChanged();
        break;
    case deRecordCountChange:
        RecordCountChanged();
        break;
    }
}

// --- TFieldDataLink
// --------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& Value) {
    if (Value == FFieldName) {
        return;
    }
    FFieldName = Value;
    // Pending text was meant for the former field, so its mark goes with it. If both names resolve
    // to the same result, null included, nothing is called.
    if (UpdateField()) {
        FModified = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

bool TFieldDataLink::UpdateField() {
    TField* F = nullptr;
    if (Active() && !FFieldName.empty()) {
        F = DataSet()->FindField(FFieldName);
    }
    if (F == FField) {
        return false;
    }
    FField = F;
    return true;
}

bool TFieldDataLink::Edit() {
    TDataSet* D = DataSet();
    if (!D || !D->Active()) {
        return false;
    }
    // Without a resolved field the dataset alone decides. The result is read back from the state,
    // so a dataset already in dsInsert gives true without a call to Edit.
    if (D->State() == dsBrowse && D->CanModify() && (!FField || FField->CanModify())) {
        D->Edit();
    }
    return Editing();
}

bool TFieldDataLink::Editing() const {
    TDataSet* D = DataSet();
    return D && (D->State() == dsEdit || D->State() == dsInsert);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    FModified = false;
    if (OnActiveChange) {
        OnActiveChange();
    }
    if (OnEditingChange) {
        OnEditingChange();
    }
    if (OnDataChange) {
        OnDataChange();
    }
}

void TFieldDataLink::LayoutChanged() {
    if (UpdateField()) {
        FModified = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

void TFieldDataLink::DataSetChanged() {
    // The result can be dropped, because RecordChanged(nullptr) refreshes the control either way.
    UpdateField();
    RecordChanged(nullptr);
}

void TFieldDataLink::DataSetScrolled(int) {
    RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField* Field) {
    // A change to another field of the record leaves this control's pending text and its mark
    // alone.
    if (Field == nullptr || Field == FField) {
        FModified = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) {
        OnEditingChange();
    }
}

void TFieldDataLink::UpdateData() {
    if (FModified) {
        if (FField && OnUpdateData) {
            OnUpdateData(); // may throw (a value that does not convert): stays modified
        }
        FModified = false;
    }
}
