// Paged reading: the store's rows of the pages held, loaded from a statement with their keys
// read exactly, taken out again when a page leaves (least recently used first), or all at once.
#include "paged_reader.h"

#include "database_aliases.h"
#include "db_data_set.h"
#include "engine.h"

#include <QSqlQuery>

#include <algorithm>
#include <functional>

TPagedReader::TStoredKey TPagedReader::StoredKeyOf(size_t Column) const {
    // As Parameter binds the store's value: an integer type's value as a 64-bit integer, a
    // text's as its text (dates, Booleans, numbers with decimals and bytes are bound in other
    // forms, which an exact key keeps).
    switch (FOwner.StoreColumnType(Column)) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return FOwner.Store().ClassOf(Column) == TStorageClass::scInteger ? skInteger : skNever;
    case ftString:
    case ftMemo:
        return FOwner.Store().ClassOf(Column) == TStorageClass::scText ? skText : skNever;
    default:
        return skNever;
    }
}

bool TPagedReader::StoredExactly(size_t StoreRow, size_t Column, TStoredKey How,
                                 const QVariant& Exact) const {
    const TRecordStore& Store = FOwner.Store();
    if (Store.IsNull(StoreRow, Column)) {
        return false; // NULL, or the empty text, which binds as NULL from the store
    }
    switch (How) {
    case skInteger:
        return Exact.typeId() == QMetaType::LongLong &&
               Exact.toLongLong() == Store.IntAt(StoreRow, Column);
    case skText:
        return Exact.typeId() == QMetaType::QString &&
               Exact.toString().toUtf8() == QByteArrayView(Store.TextAt(StoreRow, Column));
    case skNever:
        break;
    }
    return false;
}

size_t TPagedReader::LoadInto(const std::string& Sql, const std::vector<QVariant>& Params,
                              bool Again) const {
    QSqlDatabase Db = FOwner.Connection();
    const size_t Before = FOwner.Store().RowCount();
    std::vector<int> ResultColumns(FSource.ColumnSql.size());
    for (size_t I = 0; I < ResultColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    // Each row's key read exactly comes after the columns (rows added since have none).
    FExact.resize(Before);
    // A key that the store binds as the very value read (an SQLite integer or text key, the
    // common case) is exact in the store: nothing is kept beside it.
    std::vector<TStoredKey> StoredKeys;
    for (size_t K = 0; K < FExactKeysRead && !FSortExact; ++K) {
        StoredKeys.push_back(StoredKeyOf(FSource.KeyColumns[K]));
    }
    const bool MayBeStored =
        !StoredKeys.empty() && std::none_of(StoredKeys.begin(), StoredKeys.end(),
                                            [](TStoredKey S) { return S == skNever; });
    auto KeepExactKey = [this, MayBeStored, &StoredKeys](const auto& Read) {
        const size_t Keys = FExactKeysRead;
        const size_t Row = FExact.size();
        bool AsStored = MayBeStored;
        for (size_t K = 0; K < Keys && AsStored; ++K) {
            AsStored = StoredExactly(Row, FSource.KeyColumns[K], StoredKeys[K],
                                     Read.value(int(FSource.ColumnSql.size() + K)));
        }
        if (AsStored) {
            FExact.push_back(nullptr);
            return;
        }
        auto Key = std::make_unique<TExactKey>(TExactKey{OrderOf(Row), {}, {}});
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
        const TAliasDef Def = AliasDefinition(FOwner.DatabaseName());
        Native = Again ? FOwner.Engine().OpenPreparedResult(Db, Def, Sql, FSource.Context, Params)
                       : FOwner.Engine().OpenResult(Db, Def, Sql, FSource.Context, Params);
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
    if (FLookedUp >= First && FLookedUp < First + Count) {
        FLookedUp = PagedNoRecord;
    } else if (FLookedUp != PagedNoRecord) {
        Shift(FLookedUp);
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
    // The page whose rows end the store takes over the rows let go (one page copied), so that
    // the rows after them need not all move down (the whole cache copied at every page).
    const size_t End = FOwner.Store().RowCount();
    const auto Last = std::find_if(FPages.begin(), FPages.end(), [&](const auto& Entry) {
        return Entry.second.StoreRow + Entry.second.Rows == End && Entry.second.Rows == P.Rows &&
               Entry.second.StoreRow > P.StoreRow;
    });
    if (Last != FPages.end()) {
        const size_t From = Last->second.StoreRow;
        FOwner.MutableStore().MoveRows(From, P.StoreRow, P.Rows);
        for (size_t R = 0; R < P.Rows; ++R) {
            if (P.StoreRow + R < FExact.size()) {
                FExact[P.StoreRow + R] =
                    From + R < FExact.size() ? std::move(FExact[From + R]) : nullptr;
            }
        }
        Last->second.StoreRow = P.StoreRow;
        RemoveStoreRows(From, P.Rows); // the store's last rows: nothing after them moves
        return;
    }
    RemoveStoreRows(P.StoreRow, P.Rows);
}

void TPagedReader::DropPages() const {
    // Only the held records' rows stay: copied aside, the store emptied, put back.
    TRecordStore& Store = FOwner.MutableStore();
    TRecordStore Kept;
    Kept.Reset(Store.Classes());
    // With their keys as read: a record held for a changed sorted value keeps the key the
    // database holds, which the store may keep only in part (a date-time stored as a number).
    std::vector<std::unique_ptr<TExactKey>> KeptExact;
    for (const THeld& H : FHeld) {
        Kept.AppendCopyOf(Store, H.StoreRow);
        const TExactKey* Read = ExactOf(H.StoreRow);
        KeptExact.push_back(Read ? std::make_unique<TExactKey>(*Read) : nullptr);
    }
    Store.Clear();
    FExact.clear();
    auto& Held = FHeld;
    for (size_t I = 0; I < Held.size(); ++I) {
        Held[I].StoreRow = Store.AppendCopyOf(Kept, I);
        FExact.resize(Held[I].StoreRow);
        FExact.push_back(std::move(KeptExact[I]));
    }
    FPages.clear();
    FHotPage = nullptr;
    FCount.reset();
    FPins.clear();
    FLookups.clear();
    FLookedUp = PagedNoRecord;
    FResidentRows.clear();
    FOwner.StoreRowsReplaced();
}
