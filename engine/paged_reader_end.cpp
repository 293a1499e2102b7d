// Paged reading numbered from the end: Last places its records without counting the table,
// counted back from an estimated end; when the count is known (the background count, or the
// walk reaching the start) every index moves by the same amount, as it does for any
// renumbering (Shift).
#include "paged_reader.h"

#include "db_data_set.h"

#include <algorithm>

void TPagedReader::NumberFromEnd() const {
    // The count is not started for it: whoever shows the estimate starts it (a grid does), and
    // whatever needs the count waits for that one or asks it.
    const TCountEstimate Guess = Estimate(false);
    if (Guess.Kind == TCountEstimate::ceExact || FEnd) {
        return;
    }
    // A multiple of the page size, so that the pages end where the last one does; never less
    // than two pages, so that the first page numbered is not the last.
    const size_t PageSize = FSource.PageSize;
    DropPages();
    FFound.reset(); // Last leaves the record found: numbered from the end instead
    FEnd = (std::max(Guess.Records, 2 * PageSize) + PageSize - 1) / PageSize * PageSize;
}

size_t TPagedReader::LastRecord() const {
    if (!FEnd && !FCount && !FResident && FHeld.empty()) {
        NumberFromEnd();
    }
    if (FEnd) {
        const size_t Last = *FEnd - 1;
        if (HasRecord(Last) && FEnd) {
            return Last; // its page read backwards from the end
        }
    }
    // Counted: the count is checked against the last record itself, as others may have
    // deleted records since it was read.
    size_t N = Count();
    for (int Tries = 0; N > 0 && !HasRecord(N - 1) && Tries < 4; ++Tries) {
        N = Count(); // corrected by the read
    }
    if (N > 0 && !HasRecord(N - 1)) {
        // A count that others' inserts and deletes keep from settling on the pages read:
        // the last record of the walk, just before.
        for (size_t I = N - 1; I-- > 0 && N - I <= 2 * FSource.PageSize;) {
            if (HasRecord(I)) {
                return I;
            }
        }
    }
    return N ? N - 1 : PagedNoRecord;
}

void TPagedReader::Renumber(size_t Count) const {
    const long long By = static_cast<long long>(Count) - static_cast<long long>(*FEnd);
    FEnd.reset();
    Shift(By, Count);
}

void TPagedReader::Shift(long long By, std::optional<size_t> Count) const {
    const long long PageSize = static_cast<long long>(FSource.PageSize);
    // By whole pages the pages keep their records; otherwise they are read again where they
    // are asked, from the nearer end (the cursor's from the end it is near). A page holding
    // only its first records goes, unless still numbered around its record: it is read again
    // whole where it is asked.
    bool Kept = By % PageSize == 0;
    for (const auto& Entry : FPages) {
        Kept = Kept && static_cast<long long>(Entry.first) * PageSize + By >= 0;
    }
    if (Kept) {
        for (auto It = FPages.begin(); !FFound && It != FPages.end();) {
            if (It->second.Partial) {
                const TPage P = It->second;
                It = FPages.erase(It);
                RemoveStoreRows(P.StoreRow, P.Rows);
            } else {
                ++It;
            }
        }
        std::map<size_t, TPage> Moved;
        for (auto& [Number, Page] : FPages) {
            Moved.emplace(size_t(static_cast<long long>(Number) + By / PageSize), std::move(Page));
        }
        FPages.swap(Moved);
        FHotPage = nullptr;
        FCount = Count;
    } else {
        // The cursor's record stays as it was read (another user may have deleted it since):
        // its page is read again around it, in the order, where it stands now.
        const int Shown = FOwner.ShownRecNo();
        std::optional<TKeptRow> Current;
        std::vector<QVariant> Place;
        if (Shown > 0) {
            const auto It = FPages.find(size_t(Shown - 1) / FSource.PageSize);
            if (It != FPages.end() && size_t(Shown - 1) % FSource.PageSize < It->second.Rows) {
                const size_t Row = It->second.StoreRow + size_t(Shown - 1) % FSource.PageSize;
                Current.emplace();
                for (size_t C = 0; C < FOwner.Store().ColumnCount(); ++C) {
                    Current->Values.push_back(FOwner.Store().Get(Row, C));
                    Current->EmptyText.push_back(FOwner.Store().IsEmptyText(Row, C));
                }
                if (const TExactKey* Read = ExactOf(Row)) {
                    Current->Exact = *Read;
                }
                Place = BoundOrder(Row);
            }
        }
        DropPages();
        FCount = Count;
        const long long Now = Shown - 1 + By;
        if (Current && Now >= 0 && (!Count || size_t(Now) < *Count)) {
            ReadPageAround(size_t(Now), Place, &*Current);
        }
    }
    FRenumbered += By;
    FOwner.RecordsRenumbered(By);
    CountLearned(); // the controls hear it from the event loop, never in a paint
}

void TPagedReader::RenumberByCount() const {
    std::vector<QVariant> Params;
    const std::string Sql = CountSql(Params);
    Renumber(FCounter.Count(Sql, Params));
}

void TPagedReader::CountArrived() const {
    if (FFound) {
        std::vector<QVariant> Params;
        const std::string Sql = PlaceSql(Params);
        if (const std::optional<size_t> Known = FCounter.Known(Sql, Params)) {
            PlaceFound(*Known);
        }
    }
    if (!FEnd) {
        return;
    }
    std::vector<QVariant> Params;
    const std::string Sql = CountSql(Params);
    if (const std::optional<size_t> Known = FCounter.Known(Sql, Params)) {
        Renumber(*Known);
    }
}
