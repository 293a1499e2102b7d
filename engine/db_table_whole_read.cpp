// A paged table read whole once it showed its first page: every record is read on a
// connection of its own in the background, then the table takes those rows and reads whole
// from then on, its filter, sort and current record as they were.
#include "db_table.h"

#include "database_aliases.h"
#include "long_operation.h"

#include <cstdint>

void TTable::ReadWholeInBackground(size_t Limit, std::function<void()> Ended) {
    // A read that failed (the server lost, say) is started anew; one on its way, in, or
    // finding too many rows stands.
    if (!Paging() || (FWholeRead && FWholeRead->Outcome() != boFailed)) {
        return;
    }
    FWholeLimit = Limit;
    FWholeEnded = std::move(Ended);
    StartWholeRead();
}

void TTable::StartWholeRead() {
    TBackgroundReadRequest Request;
    Request.Sql = WholeSelect();
    if (FWholeLimit > 0) {
        Request.TooManySql = RowsReachSql(FSqlName, FWholeLimit);
    }
    for (size_t C = 0; C < Store().ColumnCount(); ++C) {
        Request.Classes.push_back(Store().ClassOf(C));
        Request.Types.push_back(StoreColumnType(C));
        Request.ResultColumns.push_back(int(C));
    }
    Request.Context = "Cannot read " + QualifiedName();
    FWholeReadFrom = ChangesHere();
    // The read before may be telling its end right now (this runs from there): it is kept
    // until the next one starts.
    FRetiredRead = std::move(FWholeRead);
    FWholeRead = std::make_unique<TBackgroundRead>(
        Engine(), Connection(), AliasDefinition(DatabaseName()), std::move(Request), [this] {
            if (FWholeEnded) {
                FWholeEnded();
            }
        });
}

TBackgroundReadOutcome TTable::BackgroundReadOutcome() const {
    return FWholeRead ? FWholeRead->Outcome() : boStopped;
}

std::string TTable::BackgroundReadError() const {
    if (!FWholeRead || FWholeRead->Outcome() != boFailed) {
        return {};
    }
    std::string Why = FWholeRead->Error();
    // A refusal met while loading already names the table.
    const std::string Named = "Cannot read " + QualifiedName() + ": ";
    if (Why.rfind(Named, 0) == 0) {
        Why.erase(0, Named.size());
    }
    return "Cannot read " + Engine().Refusal(Why, FTableName, DatabaseName(),
                                             AliasDefinition(DatabaseName()), skRead);
}

bool TTable::AdoptWholeRead() {
    if (!FWholeRead || !Paging() || State() != dsBrowse || FWholeRead->Outcome() != boRead) {
        return false;
    }
    if (ChangesHere() != FWholeReadFrom) {
        // Read before this dataset wrote: the records it read are not the table's any more.
        StartWholeRead();
        return false;
    }
    // The current record, to stand on it again among the records read whole.
    std::vector<TValue> Key;
    const int At = RecNo();
    if (At > 0) {
        const size_t Row = StoreRowOf(At);
        for (int Def : FKeyDefs) {
            Key.push_back(Store().Get(Row, size_t(Def)));
        }
    }
    const auto HoldsKey = [this, &Key](int Rec) {
        const size_t Row = StoreRowOf(Rec);
        for (size_t K = 0; K < Key.size(); ++K) {
            if (Row == SIZE_MAX || Store().Get(Row, size_t(FKeyDefs[K])) != Key[K]) {
                return false;
            }
        }
        return true;
    };
    DisableControls();
    MutableStore() = FWholeRead->TakeRows();
    FRetiredRead = std::move(FWholeRead);
    StopPaging();
    NotifyStoreChanged(); // the filter and the sort select from the rows read
    if (At > 0 && !HoldsKey(RecNo())) {
        // Others changed the table since its first page was read: the record's place moved.
        for (int Rec = 1; Rec <= RecordCount(); ++Rec) {
            if (HoldsKey(Rec)) {
                SetRecNo(Rec);
                break;
            }
        }
    }
    EnableControls();
    return true;
}

bool TTable::FinishWholeRead() {
    if (!FWholeRead || !Paging()) {
        return !Paging();
    }
    CheckBrowseMode();
    const TLongOperation Reading("Reading " + QualifiedName(), 0);
    // A post just now makes the rows read stale: they are read once more.
    for (int Attempt = 0; Attempt < 2 && FWholeRead; ++Attempt) {
        FWholeRead->Wait();
        if (AdoptWholeRead()) {
            return true;
        }
    }
    return false;
}
