// Paged reading: the records' places (held records pinned among the database's sequence, the
// sequence's pages), the filter's condition and its in-memory fallback for a filter the
// database cannot evaluate exactly, and Refresh.
#include "paged_reader.h"

#include "database_aliases.h"
#include "db_data_set.h"
#include "engine.h"
#include "filter_bound.h"

#include <algorithm>

TPagedReader::TPagedReader(TDBDataSet& Owner, TPagedSource Source)
    : FOwner(Owner), FSource(std::move(Source)), FBackground(Owner.Engine()),
      FCounter(
          FBackground, [&Owner] { return Owner.Connection(); },
          [&Owner] { return AliasDefinition(Owner.DatabaseName()); },
          [this](const std::string& Error) {
              FOwner.RaiseRefusal("Cannot count the records of", Error, FSource.Table);
          }) {
    FSource.PageSize = std::max<size_t>(FSource.PageSize, 1);
    FSource.MaxPages = std::max<size_t>(FSource.MaxPages, 2);
    if (FSource.ExactKeySql.size() != FSource.KeyColumns.size()) {
        FSource.ExactKeySql.clear(); // the store's values are taken as exact
    }
    if (FSource.ComparedSql.size() != FSource.ColumnSql.size()) {
        FSource.ComparedSql = FSource.ColumnSql;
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

std::string TPagedReader::WithKeysPresent(const std::string& Where) const {
    if (FSource.KeysPresent.empty() || Where.empty()) {
        return Where.empty() ? FSource.KeysPresent : Where;
    }
    return FSource.KeysPresent + " AND (" + Where + ")";
}

std::string TPagedReader::Condition(std::vector<QVariant>& Params) const {
    std::string Sql = WithKeysPresent(FWhere);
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
    // Numbered from an estimated end or around a record found, only reading the page can tell.
    if (!FEnd && !FFound && !FResident && !PinAt(Index)) {
        const size_t Seq = SequenceIndex(Index);
        const size_t Number = Seq / FSource.PageSize;
        if (FHotPage && FHotNumber == Number) {
            return Seq % FSource.PageSize <
                   FHotPage->Rows; // the page asked last, as a grid row's cells are
        }
        if (auto It = FPages.lower_bound(Number); It != FPages.end()) {
            if (It->first == Number && !It->second.Partial) {
                return Seq % FSource.PageSize < It->second.Rows;
            }
            if (It->first != Number && It->second.Rows > 0) {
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
    const size_t Placings = FPlacings;
    const TPage* P = Page(Seq / FSource.PageSize);
    if (FRenumbered != Numbering) {
        // Numbered from the end until this read: the same record has another index now.
        const long long Now = static_cast<long long>(Index) + FRenumbered - Numbering;
        return Now < 0 ? PagedNoRecord : StoreRow(size_t(Now));
    }
    if (FPlacings != Placings) {
        // The read ended the sequence sooner (others deleted records) and placed the held
        // records anew: one of them may stand at Index now.
        return StoreRow(Index);
    }
    if (P && P->Partial && Seq % FSource.PageSize >= P->Rows) {
        // Past the first records of a page read from a record found: the rest is read now.
        CompletePage(Seq / FSource.PageSize);
        const long long Now = static_cast<long long>(Index) + FRenumbered - Numbering;
        return Now < 0 ? PagedNoRecord : StoreRow(size_t(Now));
    }
    if (!P || Seq % FSource.PageSize >= P->Rows) {
        return PagedNoRecord;
    }
    return P->StoreRow + Seq % FSource.PageSize;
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

bool TPagedReader::SameSequence() const {
    if (FWhole || FResident || !FWhere.empty() || FEnd || !FHeld.empty() || !FPins.empty() ||
        FOwner.SortField() != FOrderedBy || FOwner.SortDescending() != FOrderedDescending) {
        return false;
    }
    return !FOwner.Filtered() || !FOwner.BindFilterText(FOwner.Filter(), FOwner.FilterOptions());
}

void TPagedReader::FilterChanged() {
    if (SameSequence()) {
        // Filtered or the options set around no filter (the criteria tool does so as it enters
        // and leaves criteria mode): the same records, so the pages read and the count stay.
        return;
    }
    FWhere.clear();
    FParams.clear();
    FResidual.reset();
    FWhole.reset();
    FPlacement = fpNoFilter;
    FResident = false;
    FEnd.reset(); // another sequence, numbered from its start
    FFound.reset();
    DropPages();
    SetOrder(); // the sort may have changed with the filter
    if (FOwner.Filtered()) {
        if (const auto Bound = FOwner.BindFilterText(FOwner.Filter(), FOwner.FilterOptions())) {
            FWhole = CompileBoundFilter(*Bound);
            TSqlFilter Sql = TranslateFilter(Bound.get(), FOwner.Engine().FilterDialect(),
                                             [this](const TFilterColumn& C) {
                                                 return FSource.ComparedSql[size_t(C.StoreColumn)];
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
    if (FFound) {
        ExactPlaces(); // the pages are read again where they are, from the start or the end
    }
    FCounter.Forget(); // other users' changes are seen from here on
    FKeySpan.reset();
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
