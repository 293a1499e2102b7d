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
    int N = static_cast<int>(Pv.StoredCount(D->FStore));
    for (int Tries = 0; Pv.Paged && N > 0 && !Pv.Paged->HasRecord(size_t(N - 1)) && Tries < 4;
         ++Tries) {
        N = static_cast<int>(Pv.StoredCount(D->FStore)); // corrected by the read
    }
    return N - 1;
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
    return FState != dsInsert && !P->HasVisible(FStore, 0);
}

int TDataSet::RecNo() const {
    return Active() && P->Cur >= 0 ? P->Cur + 1 : 0;
}

void TDataSet::CursorToFirst() {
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
    CursorToFirst();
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
    P->Cur = TDataSetAccess::LastIndex(this);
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
        // Only a move past the end needs the count (a paged source has to ask for it).
        int Target = P->Cur + Distance;
        if (Target >= 0 && !P->HasVisible(FStore, size_t(Target))) {
            Target = TDataSetAccess::LastIndex(this);
            FEof = true;
        }
        const bool Any = P->HasVisible(FStore, 0);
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
    TDataSetAccess::CheckActive(this);
    CheckBrowseMode();
    // A record that exists needs no count (a paged table's may not be known yet).
    if (Value < 1 || !P->HasVisible(FStore, size_t(Value - 1))) {
        const int N = static_cast<int>(P->StoredCount(FStore));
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
