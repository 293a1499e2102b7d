// Paged reading: the records this dataset inserted or re-keyed, held apart in the store at the
// places a table read whole gives them, and the posts and deletes that change the sequence.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "filter_bound.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

bool TPagedReader::MatchesWhole(size_t StoreRow) const {
    return !FWhole || FWhole->Matches(FOwner.Store(), StoreRow);
}

size_t TPagedReader::CopyRow(size_t StoreRow) {
    const size_t Row = FOwner.MutableStore().AppendCopyOf(StoreRow);
    // With the key as read: where the store keeps it only in part (a date-time another
    // program stored as a number), the copy is still left out of the sequence by it.
    if (const TExactKey* Read = ExactOf(StoreRow)) {
        FExact.resize(Row);
        FExact.push_back(std::make_unique<TExactKey>(*Read));
    }
    return Row;
}

void TPagedReader::CountBelowAnchors() {
    // Sorted, a table read whole puts each record it holds among the records of its value
    // (after those of keys below its anchor); in key order, before its anchor.
    const bool Sorted = !FOrder.SortColumns.empty();
    std::vector<THeld*> Counted;
    for (THeld& H : FHeld) {
        H.Placed = false;
        if (H.Anchor || Sorted) {
            Counted.push_back(&H);
        }
    }
    if (Counted.empty()) {
        return;
    }
    // One statement for them all, in the database's order and collation: how many records of
    // the sequence lie below each.
    std::vector<QVariant> Params;
    std::string Counts;
    for (const THeld* H : Counted) {
        std::vector<QVariant> Bound;
        for (size_t C : FOrder.SortColumns) {
            Bound.push_back(Parameter(C, FOwner.Store().Get(H->StoreRow, C)));
        }
        if (H->Anchor) {
            Bound.insert(Bound.end(), H->AnchorBound.begin(), H->AnchorBound.end());
        }
        Counts += std::string(Counts.empty() ? "" : ", ") + "count(*) FILTER (WHERE " +
                  Past(false, Bound, Params) + ")";
    }
    const std::string Where = Condition(Params);
    QSqlQuery Q = RunStatement(FOwner.Connection(),
                               "SELECT " + Counts + " FROM " + FSource.From +
                                   (Where.empty() ? "" : " WHERE " + Where),
                               Params, "Cannot count the records of", true);
    for (size_t I = 0; I < Counted.size(); ++I) {
        const size_t Below = size_t(Q.value(int(I)).toLongLong());
        // Read whole for an in-memory filter: of the rows read (in the same order), the
        // visible ones below the anchor.
        Counted[I]->Below =
            FResident ? size_t(std::lower_bound(FResidentRows.begin(), FResidentRows.end(),
                                                FResidentFirst + Below) -
                               FResidentRows.begin())
                      : Below;
        Counted[I]->Placed = !Counted[I]->Anchor;
    }
    // In their places' order; at one place, by value as sorted, then as a table read whole
    // holds them: by the key order of the records they were put before (those put at the end
    // last), else as they were.
    const auto Place = [](const THeld& H) {
        return H.Anchor || H.Placed ? H.Below : PagedNoRecord;
    };
    const std::map<size_t, size_t> Rank = AnchorRanks();
    const auto RankOf = [&](const THeld& H) {
        const auto It = Rank.find(H.StoreRow);
        return It == Rank.end() ? PagedNoRecord : It->second;
    };
    std::stable_sort(FHeld.begin(), FHeld.end(), [&](const THeld& A, const THeld& B) {
        if (Place(A) != Place(B)) {
            return Place(A) < Place(B);
        }
        if (SortsBefore(A, B) || SortsBefore(B, A)) {
            return SortsBefore(A, B);
        }
        return RankOf(A) < RankOf(B);
    });
}

std::map<size_t, size_t> TPagedReader::AnchorRanks() const {
    std::vector<const THeld*> Anchored;
    for (const THeld& H : FHeld) {
        if (H.Anchor) {
            Anchored.push_back(&H);
        }
    }
    std::map<size_t, size_t> Rank;
    if (Anchored.size() < 2) {
        return Rank;
    }
    // The anchors compared by the database as the key column compares them: a column of a
    // compound SELECT takes its collation from the first SELECT, here the key's own.
    std::string Names, Keys, Marks;
    for (size_t K = 0; K < FSource.KeyColumns.size(); ++K) {
        Names += ", \"k" + std::to_string(K) + "\"";
        Keys += ", " + FSource.ColumnSql[FSource.KeyColumns[K]];
        Marks += ", ?";
    }
    const std::string Row = "(" + Names.substr(2) + ")";
    std::string Sql = "WITH \"anchors\" (\"i\"" + Names + ") AS (SELECT 0" + Keys + " FROM " +
                      FSource.From + " WHERE 1 = 0";
    std::vector<QVariant> Params;
    for (size_t I = 0; I < Anchored.size(); ++I) {
        Sql += " UNION ALL SELECT ?" + Marks;
        Params.push_back(QVariant(qlonglong(I)));
        Params.insert(Params.end(), Anchored[I]->AnchorBound.begin(),
                      Anchored[I]->AnchorBound.end());
    }
    std::string Later = Row, Earlier = Row;
    for (size_t K = 0; K < FSource.KeyColumns.size(); ++K) {
        const std::string N = "\"k" + std::to_string(K) + "\"";
        Later.replace(Later.find(N), N.size(), "x." + N);
        Earlier.replace(Earlier.find(N), N.size(), "y." + N);
    }
    Sql += ") SELECT x.\"i\", (SELECT count(*) FROM \"anchors\" AS y WHERE " + Earlier + " < " +
           Later + ") FROM \"anchors\" AS x";
    QSqlQuery Q = RunStatement(FOwner.Connection(), Sql, Params, "Cannot read");
    while (Q.next()) {
        const size_t I = size_t(Q.value(0).toLongLong());
        if (I < Anchored.size()) {
            Rank[Anchored[I]->StoreRow] = size_t(Q.value(1).toLongLong());
        }
    }
    return Rank;
}

void TPagedReader::Place() const {
    // The count first: counting places them too, which this then does again.
    FPlacedCount = FHeld.empty() ? std::optional<size_t>() : std::optional(DatabaseCount());
    ++FPlacings;
    FPins.clear();
    size_t Before = 0;
    for (const THeld& H : FHeld) {
        if (!MatchesWhole(H.StoreRow)) {
            continue; // hidden by the filter, back when it changes
        }
        // Never past the sequence's end, which others' deletes may have moved.
        const size_t Base = H.Anchor || H.Placed ? std::min(H.Below, *FPlacedCount) : *FPlacedCount;
        FPins.push_back(TPin{Base + Before, H.StoreRow});
        ++Before;
    }
}

void TPagedReader::Hold(std::optional<std::vector<TValue>> Anchor,
                        std::vector<QVariant> AnchorBound, size_t Below, size_t StoreRow) {
    // After every held record that stands before the same record of the sequence or earlier.
    auto At = std::find_if(FHeld.begin(), FHeld.end(), [&](const THeld& H) {
        return Anchor && ((!H.Anchor && !H.Placed) || H.Below > Below);
    });
    FHeld.insert(At, THeld{std::move(Anchor), std::move(AnchorBound), StoreRow, Below});
}

const TPagedReader::THeld* TPagedReader::HeldAt(size_t Index, size_t* Where) const {
    const TPin* Pin = PinAt(Index);
    if (!Pin) {
        return nullptr;
    }
    for (size_t I = 0; I < FHeld.size(); ++I) {
        if (FHeld[I].StoreRow == Pin->StoreRow) {
            if (Where) {
                *Where = I;
            }
            return &FHeld[I];
        }
    }
    return nullptr;
}

void TPagedReader::LeaveSequence(size_t Seq) {
    for (THeld& H : FHeld) {
        if ((H.Anchor || H.Placed) && H.Below > Seq) {
            --H.Below; // its anchor lies above the record that left
        }
    }
    if (FResident) {
        FResidentRows.erase(FResidentRows.begin() + long(Seq));
    } else {
        DropPages();
    }
}

size_t TPagedReader::Edited(size_t Index) {
    if (const TPin* Pin = PinAt(Index)) {
        const bool Matches = MatchesWhole(Pin->StoreRow);
        Place();
        return Matches ? Index : PagedNoRecord;
    }
    const size_t Seq = SequenceIndex(Index);
    const size_t Row = StoreRow(Index);
    // Its place in the order as read (sort columns, key), and its key as read.
    std::vector<TValue> OldOrder;
    if (FResident) {
        // Read whole for an in-memory filter: the record keeps its place in the rows read.
        OldOrder = OrderOf(Row);
    } else {
        const TPage& Page = FPages.at(Seq / FSource.PageSize);
        const size_t Width = FOrder.SortColumns.size() + FSource.KeyColumns.size();
        const size_t Offset = Seq % FSource.PageSize;
        OldOrder.assign(Page.Keys.begin() + long(Offset * Width),
                        Page.Keys.begin() + long((Offset + 1) * Width));
    }
    const std::vector<TValue> OldKey(OldOrder.end() - long(FSource.KeyColumns.size()),
                                     OldOrder.end());
    const bool Matches = MatchesWhole(Row);
    if (Matches && (FResident || OrderOf(Row) == OldOrder)) {
        return Index; // the same place in the order
    }
    if (OrderOf(Row) != OldOrder) {
        // Its key or sorted value changed: held apart where it stood, as a table read whole
        // keeps it; the place is found by the old key as the database held it.
        std::vector<QVariant> OldBound =
            ExactOf(Row) ? ExactOf(Row)->Bound : std::vector<QVariant>();
        if (OldBound.empty()) {
            OldBound = Parameters(OldKey);
        }
        Hold(OldKey, std::move(OldBound), Seq, CopyRow(Row));
    }
    LeaveSequence(Seq);
    Place();
    return Matches ? Index : PagedNoRecord;
}

size_t TPagedReader::Inserted(size_t Index, const std::vector<TValue>& Values) {
    // Before the record it was inserted at, or at the end.
    std::optional<std::vector<TValue>> Anchor;
    std::vector<QVariant> AnchorBound;
    size_t Below = 0;
    size_t HeldIndex = FHeld.size();
    if (Index < Count()) {
        if (const THeld* H = HeldAt(Index, &HeldIndex)) {
            Anchor = H->Anchor;
            AnchorBound = H->AnchorBound;
            Below = H->Below;
        } else if (const size_t At = StoreRow(Index); At != PagedNoRecord) {
            Anchor = KeyOf(At);
            AnchorBound = BoundKey(At);
            Below = SequenceIndex(Index); // the records of the sequence before the anchor
            HeldIndex = PagedNoRecord;
        }
    }
    TRecordStore& Store = FOwner.MutableStore();
    const size_t Row = Store.InsertRow(Store.RowCount());
    for (size_t C = 0; C < Store.ColumnCount() && C < Values.size(); ++C) {
        Store.Set(Row, C, Values[C]);
    }
    FOwner.StoreRowsReplaced();
    if (HeldIndex == PagedNoRecord) {
        Hold(Anchor, AnchorBound, Below, Row);
    } else {
        FHeld.insert(FHeld.begin() + long(HeldIndex), THeld{Anchor, AnchorBound, Row, Below});
    }
    // The pages and the count were read before it existed, so they stay true with it left
    // out of the database's sequence.
    Place();
    return MatchesWhole(Row) ? Index : PagedNoRecord;
}

void TPagedReader::Deleted(size_t Index) {
    size_t Where = 0;
    if (HeldAt(Index, &Where)) {
        const size_t Row = FHeld[Where].StoreRow;
        FHeld.erase(FHeld.begin() + long(Where));
        RemoveStoreRows(Row, 1);
    } else {
        LeaveSequence(SequenceIndex(Index));
    }
    Place();
}
