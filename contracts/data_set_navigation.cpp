// The dataset's cursor over its visible records: First, Last, MoveBy and RecNo with their
// BeforeScroll/AfterScroll events.
#include "data_set_private.h"

#include <algorithm>

void TDataSetAccess::CheckActive(const TDataSet* D) {
    if (!D->Active()) {
        DatabaseError("Cannot perform this operation on a closed dataset", D);
    }
}

int TDataSetAccess::LastIndex(const TDataSet* D) {
    const TDataSet::TPrivate& Pv = *D->P;
    if (Pv.Paged) {
        const size_t Last = Pv.Paged->LastRecord();
        return Last == PagedNoRecord ? -1 : static_cast<int>(Last);
    }
    return static_cast<int>(Pv.StoredCount(D->FStore)) - 1;
}

void TDataSet::ExactPositions() const {
    if (P->Paged && P->Paged->CountedFromEnd()) {
        P->Paged->ExactPlaces(); // renumbers, the cursor with the records
    }
}

void TDataSet::RecordsRenumbered(long long By) {
    auto Shift = [By](int& Index) {
        if (Index >= 0) {
            Index = static_cast<int>(std::max<long long>(Index + By, -1));
        }
    };
    Shift(P->Cur);
    Shift(P->InsertPos);
    Shift(P->PrevCur);
    P->Renumbered += By;
}

int TDataSet::RecordCount() const {
    if (!Active()) {
        return 0;
    }
    return static_cast<int>(P->StoredCount(FStore)) + (FState == dsInsert ? 1 : 0);
}

TCountEstimate TDataSet::RecordCountEstimate() const {
    if (!Active()) {
        return {};
    }
    if (!P->Paged) {
        return {size_t(RecordCount()), TCountEstimate::ceExact};
    }
    TCountEstimate E = P->Paged->EstimatedCount();
    E.Records += FState == dsInsert ? 1 : 0;
    return E;
}

bool TDataSet::IsEmpty() const {
    if (!Active()) {
        return true;
    }
    if (P->Paged && P->Paged->CountedFromEnd()) {
        return false; // numbered from its end: its last page was read, not empty
    }
    return FState != dsInsert && !P->HasVisible(FStore, 0);
}

int TDataSet::RecNo() const {
    if (!Active()) {
        return 0;
    }
    ExactPositions();
    return ShownRecNo();
}

int TDataSet::ShownRecNo() const {
    return Active() && P->Cur >= 0 ? P->Cur + 1 : 0;
}

bool TDataSet::NumberedFromEnd() const {
    return Active() && P->Paged && P->Paged->CountedFromEnd();
}

bool TDataSet::NumberedFromFound() const {
    return Active() && P->Paged && P->Paged->CountedFromFound();
}

long long TDataSet::RenumberedBy() const {
    return P->Renumbered;
}

void TDataSet::CursorToFirst() {
    ExactPositions(); // the first record's place is known only from the start
    const bool Any = P->HasVisible(FStore, 0);
    P->Cur = Any ? 0 : -1;
    FBof = true;
    FEof = !Any;
}

void TDataSet::First() {
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Old = P->Cur;
    const long long Numbering = P->Renumbered;
    CursorToFirst();
    Old = P->SinceRenumbered(Old, Numbering);
    if (P->Cur != Old) {
        DataEvent(deDataSetScroll, P->Cur - Old);
    }
    if (FAfterScroll) {
        FAfterScroll(this);
    }
}

void TDataSet::Last() {
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Old = P->Cur;
    const long long Numbering = P->Renumbered;
    P->Cur = TDataSetAccess::LastIndex(this); // a paged table may number from its end now
    Old = P->SinceRenumbered(Old, Numbering);
    FEof = true;
    FBof = P->Cur < 0;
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
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    if (FBeforeScroll) {
        FBeforeScroll(this);
    }
    int Moved = 0;
    if ((Distance > 0 && !FEof) || (Distance < 0 && !FBof)) {
        FBof = FEof = false;
        // No move needs the count: past the end the last record is found without it.
        int Target = P->Cur + Distance;
        if (Target < 0) {
            ExactPositions(); // where the first record stands, numbered from the end
            Target = P->Cur + Distance;
        }
        // The read may renumber a paged table's records (its count became known).
        const long long Numbering = P->Renumbered;
        const bool Has = Target >= 0 && P->HasVisible(FStore, size_t(Target));
        Target = P->SinceRenumbered(Target, Numbering);
        if (Target >= 0 && !Has) {
            Target = TDataSetAccess::LastIndex(this);
            FEof = true;
        }
        // Numbered from the end, the first record is not asked (its place needs the count).
        const bool Any = NumberedFromEnd() ? Target >= 0 : P->HasVisible(FStore, 0);
        if (Target < 0) {
            Target = Any ? 0 : -1;
            FBof = true;
        }
        if (!Any) {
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
    MoveToRecNo(Value, false);
}

void TDataSet::SetShownRecNo(int Value) {
    MoveToRecNo(Value, true);
}

void TDataSet::MoveToRecNo(int Value, bool Shown) {
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    if (!Shown) {
        ExactPositions();
    }
    // A record that exists needs no count (a paged table's may not be known yet); the read may
    // renumber a paged table's records.
    const long long Numbering = P->Renumbered;
    const bool Has = Value >= 1 && P->HasVisible(FStore, size_t(Value - 1));
    Value = P->SinceRenumbered(Value, Numbering);
    if (!Has) {
        const long long Counting = P->Renumbered;
        const int N = static_cast<int>(P->StoredCount(FStore));
        Value = P->SinceRenumbered(Value, Counting);
        if (N == 0) {
            return;
        }
        Value = std::clamp(Value, 1, N);
        if (P->Paged && !P->Paged->HasRecord(size_t(Value - 1))) {
            Value = TDataSetAccess::LastIndex(this) + 1; // the count included deleted rows
            if (Value == 0) {
                return;
            }
        }
    }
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
