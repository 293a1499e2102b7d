// Paged reading: a page of the database's sequence read in when asked, by keyset from a held
// neighbour, by offset from the nearer end, or (far from both) from a key found on a connection
// of its own; a short page tells the count.
#include "paged_reader.h"

#include "db_data_set.h"

#include <algorithm>

const TPagedReader::TPage* TPagedReader::Page(size_t Number) const {
    if (FHotPage && FHotNumber == Number) {
        FHotPage->Used = ++FClock;
        return FHotPage;
    }
    auto It = FPages.find(Number);
    if (It == FPages.end()) {
        if ((FCount && Number * FSource.PageSize >= *FCount) ||
            (FEnd && Number * FSource.PageSize >= *FEnd)) {
            return nullptr;
        }
        ReadPage(Number);
        It = FPages.find(Number);
        if (It == FPages.end()) {
            return nullptr;
        }
    }
    It->second.Used = ++FClock;
    FHotNumber = Number;
    FHotPage = &It->second;
    return FHotPage;
}

void TPagedReader::ReadPage(size_t Number) const {
    const std::string& Keys = FOrder.List;
    const std::string& KeysDesc = FOrder.ListDesc;
    const std::string Select = "SELECT " + FReadList + " FROM " + FSource.From;
    const size_t Start = Number * FSource.PageSize;
    bool FromStartOnly = false;
    int Finds = 0;
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        if (FPages.count(Number)) {
            return; // read meanwhile, while a far jump waited with the windows painting
        }
        std::vector<QVariant> Params;
        std::string Where = Condition(Params);
        auto And = [&](const std::string& Cond) { Where += (Where.empty() ? "" : " AND ") + Cond; };
        // A page next to a held one is read by keyset from it, bounded by the held page on the
        // other side too, so that no record is read twice whatever others changed meanwhile.
        auto Before = Number > 0 ? FPages.find(Number - 1) : FPages.end();
        auto After = FPages.find(Number + 1);
        if (Before != FPages.end() && Before->second.Partial) {
            // The page before holds only its first records: the rest of it first, then this.
            const long long Numbering = FRenumbered;
            if (!CompletePage(Number - 1) || FRenumbered != Numbering) {
                return; // the end was found there: the page has another number now
            }
            --Attempt;
            continue;
        }
        const bool FromBefore = Before != FPages.end() && Before->second.Rows == FSource.PageSize;
        const bool ToAfter = After != FPages.end() && After->second.Rows > 0;
        const size_t Expected = FCount
                                    ? std::min(FSource.PageSize, *FCount - std::min(*FCount, Start))
                                    : FSource.PageSize;
        enum { rdForward, rdBackward, rdFromStart, rdFromEnd } How;
        std::string Sql;
        if (FromBefore) {
            const TPage& P = Before->second;
            And(Past(true, BoundOrder(P.StoreRow + P.Rows - 1), Params));
            if (ToAfter) {
                And(Past(false, BoundOrder(After->second.StoreRow), Params));
            }
            Sql = Select + " WHERE " + Where + " ORDER BY " + Keys + " LIMIT " +
                  std::to_string(FSource.PageSize);
            How = rdForward;
        } else if (ToAfter) {
            And(Past(false, BoundOrder(After->second.StoreRow), Params));
            Sql = "SELECT * FROM (" + Select + " WHERE " + Where + " ORDER BY " + KeysDesc +
                  " LIMIT " + std::to_string(FSource.PageSize) + ") AS page ORDER BY " + Keys;
            How = rdBackward;
        } else if (FFound) {
            // Numbered around a record found, a page beside none held needs its place. When
            // the place numbers every record as before (the guess was right), the page asked
            // is still the one wanted: it is read now.
            const long long Numbering = FRenumbered;
            ExactPlaces();
            if (FRenumbered == Numbering && !FFound) {
                continue;
            }
            return;
        } else if (FEnd && (Number == 0 || *FEnd - Start - Expected >= Start)) {
            // Numbered from the end, a jump nearer the start, or to the first page, needs the
            // count to place it. When the count numbers every record as before (the estimate
            // was exact), the page asked is still the one wanted: it is read now.
            const long long Numbering = FRenumbered;
            RenumberByCount();
            if (FRenumbered == Numbering && !FEnd) {
                continue;
            }
            return;
        } else if (const std::optional<size_t> End = FCount ? FCount : FEnd;
                   End && !FromStartOnly && *End - Start - Expected < Start) {
            // A jump nearer the end than the start (or numbered from the end): the database
            // walks its key order backwards from the end, so the last page costs what the
            // first does.
            const size_t FromEnd = *End - Start - Expected;
            if (FromEnd >= FarJumpRecords) {
                // The page's first record, found walking backwards where the user can cancel.
                const long long Numbering = FRenumbered;
                const std::vector<QVariant>* Key =
                    JumpKey(Number, true, FromEnd + Expected - 1, Where, Params);
                if (FRenumbered != Numbering) {
                    return; // the count arrived meanwhile: the page has another number now
                }
                if (!Key) {
                    if (Finds++ < 3) {
                        --Attempt; // found just now: the read is planned again with it
                    }
                    continue;
                }
                if (Key->empty() && FEnd) {
                    RenumberByCount(); // fewer records than numbered from the end
                    return;
                }
                if (Key->empty()) {
                    // Fewer records than counted: others deleted some.
                    DropPagesFrom(0);
                    FCount.reset();
                    FromStartOnly = true;
                    continue;
                }
                And(Past(true, *Key, Params, true));
                Sql = Select + " WHERE " + Where + " ORDER BY " + Keys + " LIMIT " +
                      std::to_string(Expected);
            } else {
                Sql = "SELECT * FROM (" + Select + (Where.empty() ? "" : " WHERE " + Where) +
                      " ORDER BY " + KeysDesc + " LIMIT " + std::to_string(Expected) +
                      (FromEnd ? " OFFSET " + std::to_string(FromEnd) : "") +
                      ") AS page ORDER BY " + Keys;
            }
            How = rdFromEnd;
        } else if (Start >= FarJumpRecords) {
            // A far jump: the database walks its key order to the page's first record on a
            // connection of its own, where the user can cancel; the page is read from there.
            const std::vector<QVariant>* Key = JumpKey(Number, false, Start, Where, Params);
            if (!Key) {
                if (Finds++ < 3) {
                    --Attempt;
                }
                continue;
            }
            if (!Key->empty()) {
                And(Past(true, *Key, Params, true));
                Sql = Select + " WHERE " + Where + " ORDER BY " + Keys + " LIMIT " +
                      std::to_string(FSource.PageSize);
            } // else no record lies there: an empty page
            How = rdFromStart;
        } else {
            // A jump: the database walks its key order to the page (no index can count faster).
            Sql = Select + (Where.empty() ? "" : " WHERE " + Where) + " ORDER BY " + Keys +
                  " LIMIT " + std::to_string(FSource.PageSize) +
                  (Start ? " OFFSET " + std::to_string(Start) : "");
            How = rdFromStart;
        }
        FJump.reset();
        // Only now that nothing can be cancelled any more does a page make room.
        if (FPages.size() >= FSource.MaxPages) {
            Evict();
        }
        TPage Page;
        Page.StoreRow = FOwner.Store().RowCount();
        // A keyset step's text is the same from page to page: kept prepared for the next.
        Page.Rows = Sql.empty() ? 0 : LoadInto(Sql, Params, How == rdForward || How == rdBackward);
        if (FFound && !(How == rdForward && ToAfter && Page.Rows < FSource.PageSize)) {
            // Numbered around a record found every page is full: a short one read after a
            // full page shows where the sequence ends (numbered from there on), one read
            // backwards where it starts (its first record's number is then exact).
            if (Page.Rows < FSource.PageSize) {
                RemoveStoreRows(Page.StoreRow, Page.Rows);
                if (How == rdBackward) {
                    FFound.reset();
                    Shift(-static_cast<long long>(Start + FSource.PageSize - Page.Rows),
                          std::nullopt);
                } else {
                    EndFoundAt(Start + Page.Rows);
                }
                return;
            }
            for (size_t R = 0; R < Page.Rows; ++R) {
                for (const TValue& V : OrderOf(Page.StoreRow + R)) {
                    Page.Keys.push_back(V);
                }
            }
            FPages.emplace(Number, std::move(Page));
            if (Number == 0) {
                ExactPlaces(); // records may stand before the first page numbered
            }
            return;
        }
        if (FEnd) {
            // Numbered from the end every page is full: a short one read backwards, or from
            // the end, shows where the sequence starts, which gives the count of the walk.
            if (Page.Rows < FSource.PageSize) {
                RemoveStoreRows(Page.StoreRow, Page.Rows);
                const size_t After = *FEnd - Start - FSource.PageSize; // numbered after it
                if (How == rdBackward || (How == rdFromEnd && Page.Rows > 0)) {
                    Renumber(Page.Rows + After);
                } else {
                    RenumberByCount(); // others deleted records near the end
                }
                return;
            }
            for (size_t R = 0; R < Page.Rows; ++R) {
                AppendOrderOf(Page.StoreRow + R, Page.Keys);
            }
            FPages.emplace(Number, std::move(Page));
            if (Number == 0) {
                RenumberByCount(); // records may stand before the first page numbered
            }
            return;
        }
        if (Page.Rows < Expected && How != rdFromStart && !(How == rdForward && !ToAfter)) {
            // Fewer records than numbered lie before the page, or between its neighbours:
            // others deleted some. The pages on the far side are numbered wrongly now.
            RemoveStoreRows(Page.StoreRow, Page.Rows);
            if (How == rdForward) {
                DropPagesFrom(Number + 1);
            } else {
                DropPagesFrom(0);
                FCount.reset();
                FromStartOnly = true;
            }
            continue;
        }
        Page.Keys.reserve(Page.Rows * (FOrder.SortColumns.size() + FSource.KeyColumns.size()));
        for (size_t R = 0; R < Page.Rows; ++R) {
            // The order as read, kept with the exact key when the row has one.
            if (const TExactKey* Read = ExactOf(Page.StoreRow + R)) {
                Page.Keys.insert(Page.Keys.end(), Read->AsRead.begin(), Read->AsRead.end());
            } else {
                AppendOrderOf(Page.StoreRow + R, Page.Keys);
            }
        }
        const std::optional<size_t> CountWas = FCount;
        if (Page.Rows < FSource.PageSize && (Page.Rows > 0 || How == rdForward || Start == 0)) {
            // A short page ends the sequence there: read after a full page, or from the start.
            FCount = Start + Page.Rows;
            DropPagesFrom(Number + 1);
        } else if (Page.Rows == 0) {
            FCount.reset(); // the end lies somewhere before the page: counted when needed
        } else if (Page.Rows > Expected) {
            FCount.reset(); // others added records: counted again when needed
        }
        if (Page.Rows > 0) {
            FPages.emplace(Number, std::move(Page));
        }
        if (FCount != CountWas && FCount && !FHeld.empty()) {
            Place(); // the records held at the end stand after the sequence
        }
        if (FCount != CountWas && FCount) {
            CountLearned();
        }
        return;
    }
}
