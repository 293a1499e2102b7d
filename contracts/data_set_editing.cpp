// Editing a dataset's records: Insert, Append, Edit, Post, Cancel and Delete with their events,
// and writing a field's value into the edit buffer.
#include "data_set_private.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes one record through editing, with its values held in P->Buffer between the first change and
// the write. Edit fills the buffer from the current store row, StartInsert fills it with empty
// values, and SetFieldValue changes it. Post copies it to the store, or hands a new record to the
// paged source when there is one. Post, Cancel and Delete end in ReturnToBrowse, which clears the
// buffer and sends the events. P->Cur is a position among the visible records, so VisToStore has
// to turn it into a store row before the store is touched.
void SetStateEvent(TDataSet* D, TDataSetState Old) {
    if (D->State() == Old) {
        return;
    }
    // True only when the dataset was opened or closed: going from dsBrowse to dsEdit compares
    // false with false and so sends deUpdateState.
    if ((Old == dsInactive) != (D->State() == dsInactive)) {
        D->DataEvent(deActiveChange);
    } else {
        D->DataEvent(deUpdateState);
    }
}

// The store row of the current record for Action; refused in words when a paged source no
// longer holds a record there (another user deleted it since the count was read).
size_t CurrentRow(const TDataSet* D, const TRecordStore& Store, size_t Row, const char* Action) {
    if (Row >= Store.RowCount()) {
        DatabaseError(std::string("Cannot ") + Action +
                          " this record: it is no longer there (another user deleted it or "
                          "changed its key); Refresh shows the records as they are now",
                      D);
    }
    return Row;
}

// One value per store column in column order, so the result can be indexed by a field's
// StoreColumn().
std::vector<TValue> RowValues(const TRecordStore& Store, size_t Row) {
    std::vector<TValue> Values(Store.ColumnCount());
    for (size_t C = 0; C < Store.ColumnCount(); ++C) {
        Values[C] = Store.Get(Row, C);
    }
    return Values;
}

// Whether store row Row still holds Values: a NaN that a database keeps (PostgreSQL's float
// columns, its NaN equal to itself there) is the same value as the NaN read.
bool HoldsValues(const TRecordStore& Store, size_t Row, const std::vector<TValue>& Values) {
    if (Values.size() != Store.ColumnCount()) {
        return false;
    }
    for (size_t C = 0; C < Values.size(); ++C) {
        const TValue Now = Store.Get(Row, C);
        const double* A = std::get_if<double>(&Now);
        const double* B = std::get_if<double>(&Values[C]);
        // NaN compares unequal to itself, so without the first test an untouched record holding
        // one would count as changed.
        if (!(A && B && std::isnan(*A) && std::isnan(*B)) && Now != Values[C]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Ends an open edit before the cursor, filter or records change. A modified record is posted; an
// untouched one is cancelled, so an insert nobody filled in leaves no record.
void TDataSet::CheckBrowseMode() {
    TDataSetAccess::CheckActive(this);
    if (FState == dsEdit || FState == dsInsert) {
        // Must come before Modified is read, since text still pending in a control may be the only
        // change. If a handler ends the edit here, Modified is false and Cancel returns at once.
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

// Common part of Insert and Append, which differ only in where the record goes and where the
// cursor returns on failure or Cancel. An exception from OnBeforeInsert or OnBeforeScroll leaves
// the dataset browsing, as nothing has been set up yet.
void TDataSet::StartInsert(bool Appending) {
    TDataSetAccess::CheckActive(this);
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
    ExactPositions(); // a write needs the records' places
    P->Appending = Appending;
    if (Appending) {
        // With 5 records the new one gets position 5, and PrevCur is 4, the last existing record.
        const int N = static_cast<int>(P->StoredCount(FStore));
        P->InsertPos = N;
        P->PrevCur = N - 1;
    } else {
        // The new record goes before the current one. In an empty dataset Cur is -1, so it gets
        // position 0 while PrevCur keeps the -1.
        P->InsertPos = P->Cur < 0 ? 0 : P->Cur;
        P->PrevCur = P->Cur;
    }
    P->Cur = P->InsertPos;
    P->Buffer.assign(FStore.ColumnCount(), TValue{});
    ++P->Mods;
    TDataSetState Old = FState;
    // The state has to be dsInsert before FOnNewRecord runs, because SetFieldValue refuses stored
    // fields outside edit and insert.
    FState = dsInsert;
    SetStateEvent(this, Old);
    try {
        if (FOnNewRecord) {
            FOnNewRecord(this);
        }
    } catch (...) {
        // A failing handler must not leave a half-started insert: cursor, state and controls are
        // put back before the exception goes on to the caller.
        P->Buffer.clear();
        P->Cur = P->PrevCur;
        FState = dsBrowse;
        SetStateEvent(this, dsInsert);
        DataEvent(deDataSetChange);
        throw;
    }
    // Defaults set by FOnNewRecord do not count as changes, so CheckBrowseMode still cancels a
    // record that holds nothing else.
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
    TDataSetAccess::CheckActive(this);
    // A second Edit keeps the buffer; reading the row again would lose the values already set.
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    ExactPositions(); // a write needs the records' places
    if (!P->HasVisible(FStore, 0)) {
        Insert(); // as the platform: editing an empty dataset starts a new record
        return;
    }
    if (!CanModify()) {
        DatabaseError("Cannot modify a read-only dataset", this);
    }
    if (FBeforeEdit) {
        FBeforeEdit(this);
    }
    // Looked up after FBeforeEdit, so the position used is the one the handler left.
    const size_t Row = CurrentRow(this, FStore, P->VisToStore(static_cast<size_t>(P->Cur)), "edit");
    P->Buffer = RowValues(FStore, Row);
    // Only a paged source needs the values as read: Post compares them with the store row to see
    // that it is still the same record.
    P->EditOriginal = P->Paged ? P->Buffer : std::vector<TValue>();
    P->Modified = false;
    ++P->Mods;
    FState = dsEdit;
    SetStateEvent(this, dsBrowse);
    DataEvent(deRecordChange);
    if (FAfterEdit) {
        FAfterEdit(this);
    }
}

// Checks and writes the edited or new record, then returns to browsing. An exception before
// ReturnToBrowse leaves the dataset in its edit or insert state, so the user can correct the
// values and post again.
void TDataSet::Post() {
    TDataSetAccess::CheckActive(this);
    if (FState != dsEdit && FState != dsInsert) {
        DatabaseError("Dataset not in edit or insert mode", this);
    }
    DataEvent(deUpdateRecord); // controls write their pending text first
    if (FState != dsEdit && FState != dsInsert) {
        return; // a control's handler ended the edit itself
    }
    // Runs before the check of required fields, so a handler can still fill them in.
    if (FBeforePost) {
        FBeforePost(this);
    }
    // Fields the user cannot fill are passed over: read-only ones, calculated and lookup fields,
    // and ftAutoInc.
    for (TField* F : FFields) {
        if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData &&
            F->DataType() != ftAutoInc && F->StoreColumn() >= 0 &&
            IsNullValue(P->Buffer[F->StoreColumn()])) {
            throw EDatabaseError("Field '" + F->DisplayLabel() + "' must have a value");
        }
    }
    if (FState == dsEdit) {
        const size_t Row =
            CurrentRow(this, FStore, P->VisToStore(static_cast<size_t>(P->Cur)), "post");
        // The row number alone does not identify a record in a paged store, so its values are
        // compared with those Edit read, before InternalPost can write over another record.
        if (P->Paged && !HoldsValues(FStore, Row, P->EditOriginal)) {
            DatabaseError("Cannot post this record: the records were read again meanwhile and "
                          "another one stands at its place (another user changed the table); "
                          "Cancel and Refresh show the records as they are now",
                          this);
        }
        // Comes before the store is written, so if it throws the store row keeps its old values.
        InternalPost(P->Buffer, false, Row);
        for (size_t C = 0; C < FStore.ColumnCount(); ++C) {
            FStore.Set(Row, C, P->Buffer[C]);
        }
        if (P->Paged) {
            // The source may report the edited record at another position. PagedNoRecord leaves
            // the cursor where it was.
            const size_t Now = P->Paged->Edited(size_t(P->Cur));
            P->Cur = Now == PagedNoRecord ? P->Cur : static_cast<int>(Now);
            if (P->Cur >= 0 && !P->HasVisible(FStore, size_t(P->Cur))) {
                P->Cur = TDataSetAccess::LastIndex(this); // others deleted records meanwhile
            }
        } else if (P->UseVisible && P->Compiled && !P->Compiled->Matches(FStore, Row)) {
            // As the platform: a record that no longer matches leaves the visible records.
            P->Visible.erase(P->Visible.begin() + P->Cur);
            // The following record moves up into the same position. If the last of 3 leaves, Cur
            // goes from 2 to 1; if the only one leaves, it becomes -1.
            P->Cur = std::min<int>(P->Cur, static_cast<int>(P->Visible.size()) - 1);
        }
    } else if (P->Paged) {
        const size_t N = P->Paged->Count();
        // InsertPos was taken when the insert began; the count may have shrunk since, so it is
        // limited to the present end.
        const size_t At = P->Appending ? N : std::min(size_t(P->InsertPos), N);
        InternalPost(P->Buffer, true, DataSetNoRow);
        const size_t Now = P->Paged->Inserted(At, P->Buffer);
        const int Count = static_cast<int>(P->Paged->Count());
        // When the source cannot place the new record, the cursor takes the position asked for,
        // limited to the last record, or -1 when the count is 0.
        P->Cur = std::min<int>(Now == PagedNoRecord ? P->InsertPos : int(Now), Count - 1);
    } else {
        size_t N = P->StoredCount(FStore);
        // The new row goes in front of the store row of the visible record at InsertPos. With
        // visible rows 2, 5, 9 and InsertPos 1, At is 5; an append goes to the end of the store.
        size_t At = (P->Appending || size_t(P->InsertPos) >= N)
                        ? FStore.RowCount()
                        : P->VisToStore(size_t(P->InsertPos));
        InternalPost(P->Buffer, true, At);
        At = FStore.InsertRow(At);
        for (size_t C = 0; C < FStore.ColumnCount(); ++C) {
            FStore.Set(At, C, P->Buffer[C]);
        }
        if (P->UseVisible) {
            // Rows from At onwards moved down by one, so 2, 5, 9 becomes 2, 6, 10 for At 5. This
            // must precede adding At itself, or the new entry would be shifted too.
            for (uint32_t& R : P->Visible) {
                if (R >= At) {
                    ++R;
                }
            }
            if (!FSortField.empty() && (!P->Compiled || P->Compiled->Matches(FStore, At))) {
                // Ordered: the new record stands where it was inserted, until sorted again.
                const size_t Pos = P->Appending ? P->Visible.size()
                                                : std::min(size_t(P->InsertPos), P->Visible.size());
                P->Visible.insert(P->Visible.begin() + Pos, uint32_t(At));
                P->Cur = static_cast<int>(Pos);
            } else if (P->Compiled && P->Compiled->Matches(FStore, At)) {
                // The binary search needs P->Visible in ascending store rows, which holds only
                // without a sort field. At 5 goes into 2, 6, 10 at position 1.
                auto It = std::lower_bound(P->Visible.begin(), P->Visible.end(), uint32_t(At));
                P->Cur = static_cast<int>(It - P->Visible.begin());
                P->Visible.insert(It, uint32_t(At));
            } else {
                // The new record does not match the filter and stays out of the visible list, so
                // the cursor goes to the record at its intended place or to the last one.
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

// Common end of Post, Cancel and Delete. The caller must have set P->Cur to its final position,
// because the events sent here make controls read the current record again.
void TDataSet::ReturnToBrowse(TDataSetState Old, bool StoreChanged) {
    P->Buffer.clear();
    P->EditOriginal.clear();
    P->Modified = false;
    P->InsertPos = -1;
    // Without a count: numbered from its end, a paged table's last page was read.
    FBof = FEof = !(P->Paged && P->Paged->CountedFromEnd()) && !P->HasVisible(FStore, 0);
    // A new version makes LookupRow drop its indexes and cached results. Cancel passes false,
    // since it leaves the stored records alone.
    if (StoreChanged) {
        ++P->StoreVersion;
    }
    ++P->Mods;
    // Set before the events so that their receivers already see dsBrowse and the emptied buffer.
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
    // FBeforeCancel may itself have posted or cancelled; going on would end the edit twice.
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    InternalCancel();
    TDataSetState Old = FState;
    if (Old == dsInsert) {
        int N = static_cast<int>(P->StoredCount(FStore));
        // Keeps the cursor within the records: PrevCur 4 of 5 stays 4, PrevCur -1 becomes 0 if
        // there are records now, and with none the result is -1.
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

// Deletes the current record. In dsEdit the changes in the buffer are dropped with it, not posted
// first.
void TDataSet::Delete() {
    TDataSetAccess::CheckActive(this);
    if (FState == dsInsert) {
        Cancel(); // as the platform: deleting a new record drops it
        return;
    }
    if (!CanModify()) {
        DatabaseError("Cannot modify a read-only dataset", this);
    }
    ExactPositions(); // a write needs the records' places
    if (!P->HasVisible(FStore, 0)) {
        DatabaseError("Cannot perform this operation on an empty dataset", this);
    }
    if (FBeforeDelete) {
        FBeforeDelete(this);
    }
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    const size_t Row =
        CurrentRow(this, FStore, P->VisToStore(static_cast<size_t>(P->Cur)), "delete");
    // Comes before the row is removed, so an exception leaves the record in the store and in the
    // visible list.
    InternalDelete(Row);
    if (P->Paged) {
        P->Paged->Deleted(size_t(P->Cur));
    } else {
        FStore.DeleteRow(Row);
    }
    if (P->UseVisible) {
        P->Visible.erase(P->Visible.begin() + P->Cur);
        // Rows after the deleted one moved up: for visible rows 2, 5, 9 and Row 5 the list becomes
        // 2, 8. The cursor keeps its position and so stands on the next record.
        for (uint32_t& R : P->Visible) {
            if (R > Row) {
                --R;
            }
        }
    }
    if (P->Cur >= 0 && !P->HasVisible(FStore, size_t(P->Cur))) {
        P->Cur = TDataSetAccess::LastIndex(this); // the last record was deleted
    }
    ReturnToBrowse(FState, true);
    if (FAfterDelete) {
        FAfterDelete(this);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

// Writes to one of two places: calculated fields go to CalcValues, and only while they are being
// calculated; stored fields go to the buffer, and only in edit or insert state.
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
        // A field whose index has no slot in CalcValues is passed over without an error.
        if (I >= 0 && size_t(I) < P->CalcValues.size()) {
            P->CalcValues[I] = Field->ConvertValue(Value);
        }
        return;
    }
    TDataSetAccess::CheckActive(this);
    // Calculating must not change the record it calculates from, so stored fields are refused
    // meanwhile.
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
    // Makes CheckBrowseMode post the record instead of cancelling it.
    P->Modified = true;
    ++P->Mods;
    // The field's address travels as the event's Info, so receivers can tell which field changed.
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}
