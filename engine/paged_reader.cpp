// Paged reading: pages of the database's sequence (filter applied, pinned records left out)
// read in on demand by keyset or offset, a least-recently-used bound on the pages held, and the
// in-memory fallback for a filter the database cannot evaluate exactly.
#include "paged_reader.h"

#include "database_aliases.h"
#include "db_data_set.h"
#include "engine.h"
#include "filter_bound.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

TPagedReader::TPagedReader(TDBDataSet& Owner, TPagedSource Source)
    : FOwner(Owner), FSource(std::move(Source)),
      FCounter(
          Owner.Engine(), [&Owner] { return Owner.Connection(); },
          [&Owner] { return AliasDefinition(Owner.DatabaseName()); },
          [this](const std::string& Error) {
              FOwner.RaiseRefusal("Cannot count the records of", Error, FSource.Table);
          }) {
    FSource.PageSize = std::max<size_t>(FSource.PageSize, 1);
    FSource.MaxPages = std::max<size_t>(FSource.MaxPages, 2);
    if (FSource.ExactKeySql.size() != FSource.KeyColumns.size()) {
        FSource.ExactKeySql.clear(); // the store's values are taken as exact
    }
    SetOrder();
}

QVariant TPagedReader::Parameter(size_t Column, const TValue& Value) const {
    return FOwner.Engine().Parameter(FOwner.StoreColumnType(Column), Value);
}

std::vector<TValue> TPagedReader::KeyOf(size_t StoreRow) const {
    std::vector<TValue> Key;
    for (size_t C : FSource.KeyColumns) {
        Key.push_back(FOwner.Store().Get(StoreRow, C));
    }
    return Key;
}

std::vector<QVariant> TPagedReader::Parameters(const std::vector<TValue>& Key) const {
    std::vector<QVariant> Bound;
    for (size_t K = 0; K < Key.size(); ++K) {
        Bound.push_back(Parameter(FSource.KeyColumns[K], Key[K]));
    }
    return Bound;
}

std::vector<QVariant> TPagedReader::ExactKeyAsRead(size_t StoreRow) const {
    // Only while the store holds the key as read: a post that changed it wrote the store's.
    if (const TExactKey* Read = ExactOf(StoreRow); Read && !Read->Bound.empty()) {
        const TExactKey& E = *Read;
        const std::vector<TValue> Key = KeyOf(StoreRow);
        const size_t Sorts = E.AsRead.size() - std::min(E.AsRead.size(), Key.size());
        if (std::equal(Key.begin(), Key.end(), E.AsRead.begin() + long(Sorts), E.AsRead.end())) {
            return E.Bound;
        }
    }
    return {};
}

std::vector<QVariant> TPagedReader::BoundKey(size_t StoreRow) const {
    std::vector<QVariant> Bound = ExactKeyAsRead(StoreRow);
    return Bound.empty() ? Parameters(KeyOf(StoreRow)) : Bound;
}

std::string TPagedReader::Condition(std::vector<QVariant>& Params) const {
    std::string Sql = FWhere;
    for (const TSqlParam& P : FParams) {
        Params.push_back(FOwner.Engine().Parameter(P.Type, P.Value));
    }
    for (const THeld& H : FHeld) {
        std::string Same;
        const std::vector<QVariant> Key = BoundKey(H.StoreRow);
        for (size_t K = 0; K < Key.size(); ++K) {
            Same += (K ? " AND " : "") + FSource.ColumnSql[FSource.KeyColumns[K]] + " = ?";
            Params.push_back(Key[K]);
        }
        Sql += (Sql.empty() ? "NOT (" : " AND NOT (") + Same + ")";
    }
    return Sql;
}

size_t TPagedReader::LoadInto(const std::string& Sql, const std::vector<QVariant>& Params) const {
    QSqlDatabase Db = FOwner.Connection();
    const size_t Before = FOwner.Store().RowCount();
    std::vector<int> ResultColumns(FSource.ColumnSql.size());
    for (size_t I = 0; I < ResultColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    // Each row's key read exactly comes after the columns (rows added since have none).
    FExact.resize(Before);
    auto KeepExactKey = [this](const auto& Read) {
        auto Key = std::make_unique<TExactKey>(TExactKey{OrderOf(FExact.size()), {}, {}});
        const size_t Keys = FExactKeysRead;
        for (size_t K = 0; K < Keys; ++K) {
            Key->Bound.push_back(Read.value(int(FSource.ColumnSql.size() + K)));
        }
        for (size_t S = 0; FSortExact && S < FOrder.SortColumns.size(); ++S) {
            Key->SortBound.push_back(Read.value(int(FSource.ColumnSql.size() + Keys + S)));
        }
        FExact.push_back(std::move(Key));
    };
    const std::string Context = "Cannot read " + FSource.Context;
    // The engine's own client library where it has a path for the statement: no value passes
    // through a QVariant on its way to the store.
    std::unique_ptr<TEngineResult> Native;
    try {
        Native = FOwner.Engine().OpenResult(Db, AliasDefinition(FOwner.DatabaseName()), Sql,
                                            FSource.Context, Params);
    } catch (const EDatabaseError& E) {
        FOwner.RaiseRefusal("Cannot read", E.what(), FSource.Table);
    }
    if (Native) {
        struct TNativeRow {
            const TEngineResult& Result;
            QVariant value(int Column) const { return Result.Value(Column); }
        } Row{*Native};
        std::function<void()> EachRow;
        if (FExactKeysRead > 0 || FSortExact) {
            EachRow = [&] { KeepExactKey(Row); };
        }
        FOwner.LoadRows(*Native, ResultColumns, Context, EachRow);
    } else {
        QSqlQuery Q = RunStatement(Db, Sql, Params, "Cannot read");
        std::function<void(const QSqlQuery&)> EachRow;
        if (FExactKeysRead > 0 || FSortExact) {
            EachRow = [&](const QSqlQuery& Read) { KeepExactKey(Read); };
        }
        FOwner.LoadRows(Q, ResultColumns, Context, EachRow);
    }
    FOwner.StoreRowsReplaced();
    return FOwner.Store().RowCount() - Before;
}

size_t TPagedReader::DatabaseCount() const {
    if (FResident) {
        return FResidentRows.size();
    }
    if (FEnd) {
        RenumberByCount();
    }
    if (!FCount) {
        std::vector<QVariant> Params;
        const std::string Sql = CountSql(Params);
        FCount = FCounter.Count(Sql, Params);
        // Fewer records than the held pages reach: others deleted some of those pages' records
        // since they were read (shown as read until Refresh). The count of the walk is then the
        // pages' extent and the records after the last one held.
        if (!FPages.empty()) {
            const auto& [Number, Last] = *FPages.rbegin();
            const size_t Extent = Number * FSource.PageSize + Last.Rows;
            if (*FCount < Extent) {
                std::vector<QVariant> AfterParams;
                std::string Where = Condition(AfterParams);
                Where += (Where.empty() ? "" : " AND ") +
                         Past(true, BoundOrder(Last.StoreRow + Last.Rows - 1), AfterParams);
                FCount = Extent +
                         FCounter.Count("SELECT count(*) FROM " + FSource.From + " WHERE " + Where,
                                        AfterParams);
            }
        }
        if (!FHeld.empty() && FPlacedCount != FCount) {
            Place(); // the records held at the end stand after the sequence
        }
    }
    return *FCount;
}

size_t TPagedReader::Count() const {
    return DatabaseCount() + FPins.size();
}

const TPagedReader::TPin* TPagedReader::PinAt(size_t Index) const {
    auto It = std::lower_bound(FPins.begin(), FPins.end(), Index,
                               [](const TPin& P, size_t I) { return P.Position < I; });
    return It != FPins.end() && It->Position == Index ? &*It : nullptr;
}

size_t TPagedReader::SequenceIndex(size_t Index) const {
    auto It = std::lower_bound(FPins.begin(), FPins.end(), Index,
                               [](const TPin& P, size_t I) { return P.Position < I; });
    return Index - size_t(It - FPins.begin());
}

bool TPagedReader::HasRecord(size_t Index) const {
    // A page held tells without counting as a use: asking whether a record exists (the first
    // one, on every step of a walk) must not keep its page in the cache, nor read it again
    // once it has gone, while a page held after it shows that the records before it exist.
    // Numbered from an estimated end, only reading the page can tell.
    if (!FEnd && !FResident && !PinAt(Index)) {
        const size_t Seq = SequenceIndex(Index);
        const size_t Number = Seq / FSource.PageSize;
        if (auto It = FPages.lower_bound(Number); It != FPages.end()) {
            if (It->first == Number) {
                return Seq % FSource.PageSize < It->second.Rows;
            }
            if (It->second.Rows > 0) {
                return true;
            }
        }
    }
    return StoreRow(Index) != PagedNoRecord;
}

size_t TPagedReader::StoreRow(size_t Index) const {
    if (const TPin* Pin = PinAt(Index)) {
        return Pin->StoreRow;
    }
    const size_t Seq = SequenceIndex(Index);
    if (FResident) {
        return Seq < FResidentRows.size() ? FResidentRows[Seq] : PagedNoRecord;
    }
    // The page itself tells: a count read earlier may include rows others deleted since.
    const long long Numbering = FRenumbered;
    const TPage* P = Page(Seq / FSource.PageSize);
    if (FRenumbered != Numbering) {
        // Numbered from the end until this read: the same record has another index now.
        const long long Now = static_cast<long long>(Index) + FRenumbered - Numbering;
        return Now < 0 ? PagedNoRecord : StoreRow(size_t(Now));
    }
    if (!P || Seq % FSource.PageSize >= P->Rows) {
        return PagedNoRecord;
    }
    return P->StoreRow + Seq % FSource.PageSize;
}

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
        } else if (FEnd && (Number == 0 || *FEnd - Start - Expected >= Start)) {
            // Numbered from the end, a jump nearer the start, or to the first page, needs the
            // count to place it.
            RenumberByCount();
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
        Page.Rows = Sql.empty() ? 0 : LoadInto(Sql, Params);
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
                for (const TValue& V : OrderOf(Page.StoreRow + R)) {
                    Page.Keys.push_back(V);
                }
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
        for (size_t R = 0; R < Page.Rows; ++R) {
            // The order as read, kept with the exact key when the row has one.
            std::vector<TValue> Computed;
            const TExactKey* Read = ExactOf(Page.StoreRow + R);
            if (!Read) {
                Computed = OrderOf(Page.StoreRow + R);
            }
            const std::vector<TValue>& Order = Read ? Read->AsRead : Computed;
            Page.Keys.insert(Page.Keys.end(), Order.begin(), Order.end());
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

void TPagedReader::DropPagesFrom(size_t Number) const {
    for (auto It = FPages.lower_bound(Number); It != FPages.end();) {
        const TPage P = It->second;
        It = FPages.erase(It);
        RemoveStoreRows(P.StoreRow, P.Rows);
    }
}

void TPagedReader::RemoveStoreRows(size_t First, size_t Count) const {
    FHotPage = nullptr;
    TRecordStore& Store = FOwner.MutableStore();
    Store.DeleteRows(First, Count);
    if (First < FExact.size()) {
        FExact.erase(FExact.begin() + long(First),
                     FExact.begin() + long(std::min(First + Count, FExact.size())));
    }
    auto Shift = [&](size_t& Row) {
        if (Row > First) {
            Row -= Count;
        }
    };
    for (auto& Entry : FPages) {
        Shift(Entry.second.StoreRow);
    }
    for (TPin& Pin : FPins) {
        Shift(Pin.StoreRow);
    }
    for (auto& Entry : FLookups) {
        if (Entry.second != PagedNoRecord) {
            Shift(Entry.second);
        }
    }
    for (THeld& H : FHeld) {
        Shift(H.StoreRow);
    }
    FOwner.StoreRowsReplaced();
}

void TPagedReader::Evict() const {
    // Never the page of the current record, which an edit may be working on.
    const size_t Current =
        FOwner.ShownRecNo() > 0 ? size_t(FOwner.ShownRecNo() - 1) : PagedNoRecord;
    const size_t CurrentPage = Current == PagedNoRecord || PinAt(Current)
                                   ? PagedNoRecord
                                   : SequenceIndex(Current) / FSource.PageSize;
    auto Oldest = FPages.end();
    for (auto It = FPages.begin(); It != FPages.end(); ++It) {
        if (It->first != CurrentPage &&
            (Oldest == FPages.end() || It->second.Used < Oldest->second.Used)) {
            Oldest = It;
        }
    }
    if (Oldest == FPages.end()) {
        return;
    }
    const TPage P = Oldest->second;
    FPages.erase(Oldest);
    RemoveStoreRows(P.StoreRow, P.Rows);
}

void TPagedReader::DropPages() const {
    // Only the held records' rows stay: copied aside, the store emptied, put back.
    TRecordStore& Store = FOwner.MutableStore();
    TRecordStore Kept;
    Kept.Reset(Store.Classes());
    for (const THeld& H : FHeld) {
        Kept.AppendCopyOf(Store, H.StoreRow);
    }
    Store.Clear();
    FExact.clear(); // the held records' keys are the store's: this dataset wrote them
    auto& Held = FHeld;
    for (size_t I = 0; I < Held.size(); ++I) {
        Held[I].StoreRow = Store.AppendCopyOf(Kept, I);
    }
    FPages.clear();
    FHotPage = nullptr;
    FCount.reset();
    FPins.clear();
    FLookups.clear();
    FResidentRows.clear();
    FOwner.StoreRowsReplaced();
}

void TPagedReader::ReadResident() {
    DropPages();
    std::vector<QVariant> Params;
    const std::string Where = Condition(Params);
    const size_t First = FOwner.Store().RowCount();
    FResidentFirst = First;
    LoadInto("SELECT " + FReadList + " FROM " + FSource.From +
                 (Where.empty() ? "" : " WHERE " + Where) + " ORDER BY " + FOrder.List,
             Params);
    std::vector<uint32_t> Rows;
    FResidual->SelectRows(FOwner.Store(), Rows);
    FResidentRows.clear();
    for (uint32_t R : Rows) {
        if (R >= First) {
            FResidentRows.push_back(R);
        }
    }
}

void TPagedReader::FilterChanged() {
    FWhere.clear();
    FParams.clear();
    FResidual.reset();
    FWhole.reset();
    FPlacement = fpNoFilter;
    FResident = false;
    FEnd.reset(); // another sequence, numbered from its start
    DropPages();
    SetOrder(); // the sort may have changed with the filter
    if (FOwner.Filtered()) {
        if (const auto Bound = FOwner.BindFilterText(FOwner.Filter(), FOwner.FilterOptions())) {
            FWhole = CompileBoundFilter(*Bound);
            TSqlFilter Sql = TranslateFilter(Bound.get(), FOwner.Engine().FilterDialect(),
                                             [this](const TFilterColumn& C) {
                                                 return FSource.ColumnSql[size_t(C.StoreColumn)];
                                             });
            FWhere = std::move(Sql.Where);
            FParams = std::move(Sql.Params);
            FPlacement = Sql.Placement;
            if (Sql.Residual) {
                FResidual = CompileBoundFilter(*Sql.Residual);
                FResident = true;
                ReadResident();
            }
        }
    }
    CountBelowAnchors();
    Place();
}

void TPagedReader::Reread() {
    FCounter.Forget(); // other users' changes are seen from here on
    FEstimate.reset();
    FNoEmptyText.clear();
    std::vector<size_t> Held;
    for (const auto& Entry : FPages) {
        Held.push_back(Entry.first);
    }
    // As a table read whole: the records come back in key order.
    FHeld.clear();
    DropPages();
    if (FResident) {
        ReadResident();
        return;
    }
    const long long Numbering = FRenumbered;
    for (size_t N : Held) {
        if (FRenumbered != Numbering) {
            break; // placed by the count meanwhile: the pages are read where they are asked
        }
        if (!FPages.count(N)) {
            ReadPage(N);
        }
    }
}

size_t TPagedReader::CountMatching(const std::string& Text, TFilterOptions Options) const {
    const auto Bound = FOwner.BindFilterText(Text, Options);
    const TSqlFilter Sql = TranslateFilter(
        Bound.get(), FOwner.Engine().FilterDialect(),
        [this](const TFilterColumn& C) { return FSource.ColumnSql[size_t(C.StoreColumn)]; });
    std::vector<QVariant> Params;
    for (const TSqlParam& P : Sql.Params) {
        Params.push_back(FOwner.Engine().Parameter(P.Type, P.Value));
    }
    const std::string Where = Sql.Where.empty() ? "" : " WHERE " + Sql.Where;
    if (!Sql.Residual) {
        // The same statement as the table's own count under that filter, and kept with it.
        return FCounter.Count("SELECT count(*) FROM " + FSource.From + Where, Params);
    }
    // The rest of the filter is tested in memory, on the database part's records.
    const std::string Select = "SELECT " + FSource.SelectList + " FROM " + FSource.From + Where;
    const auto Rest = CompileBoundFilter(*Sql.Residual);
    std::string Key = Select;
    Key.append(1, '\x1d').append(std::to_string(int(Options.Bits()))).append(1, '\x1d');
    Key.append(Text);
    for (const QVariant& P : Params) {
        Key.append(1, '\x1f').append(P.toString().toStdString());
    }
    return FCounter.Count(Key, [&] { return CountTested(Select, Params, *Rest); });
}

size_t TPagedReader::FindRecord(const std::vector<int>& Columns, const TValue* Keys) const {
    std::vector<TValue> Key(Keys, Keys + Columns.size());
    for (int C : Columns) {
        Key.push_back(TValue(int64_t(C))); // the columns are part of what was asked
    }
    if (auto It = FLookups.find(Key); It != FLookups.end()) {
        return It->second;
    }
    if (FLookups.size() >= 4 * FSource.PageSize) {
        // A bound, as for the pages: the rows read for lookups go, and are read again.
        std::vector<size_t> Rows;
        for (const auto& Entry : FLookups) {
            if (Entry.second != PagedNoRecord) {
                Rows.push_back(Entry.second);
            }
        }
        FLookups.clear();
        std::sort(Rows.rbegin(), Rows.rend());
        for (size_t R : Rows) {
            RemoveStoreRows(R, 1);
        }
    }
    std::string Where;
    std::vector<QVariant> Params;
    for (size_t K = 0; K < Columns.size(); ++K) {
        if (IsNullValue(Keys[K])) {
            FLookups[Key] = PagedNoRecord;
            return PagedNoRecord;
        }
        Where += (K ? " AND " : "") + FSource.ColumnSql[size_t(Columns[K])] + " = ?";
        Params.push_back(Parameter(size_t(Columns[K]), Keys[K]));
    }
    const size_t Row = FOwner.Store().RowCount();
    const size_t Read = LoadInto(
        "SELECT " + FReadList + " FROM " + FSource.From + " WHERE " + Where + " LIMIT 1", Params);
    FLookups[Key] = Read ? Row : PagedNoRecord;
    return FLookups[Key];
}
