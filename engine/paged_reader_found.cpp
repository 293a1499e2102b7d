// Paged reading numbered around a record that Locate found far from both ends: only that record
// is read (the database's own search), at an estimated index; its neighbours are read by keyset
// when a move or a paint asks for them, and its place (the records before it) is counted in the
// background. When the place is known, or the walk meets either end, every index moves by the
// same amount.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"

#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cmath>

std::optional<size_t> TPagedReader::HeldIndexOf(size_t Row) const {
    const TExactKey* Read = ExactOf(Row);
    const std::vector<TValue> Order = Read ? Read->AsRead : OrderOf(Row);
    const size_t Width = Order.size();
    for (const auto& [Number, Page] : FPages) {
        for (size_t R = 0; R < Page.Rows && (R + 1) * Width <= Page.Keys.size(); ++R) {
            if (std::equal(Order.begin(), Order.end(), Page.Keys.begin() + long(R * Width))) {
                return Number * FSource.PageSize + R;
            }
        }
    }
    return std::nullopt;
}

size_t TPagedReader::GuessedPlace(size_t Row, bool Asking) const {
    const size_t Records = RoughCount(Asking);
    if (Records == 0) {
        return 0;
    }
    // A key of one number, nothing filtering or sorting: where it lies between the least and
    // the greatest key (asked of the key's index once per open).
    double Fraction = 0.5;
    if (FWhere.empty() && FOrder.SortColumns.empty() && FSource.KeyColumns.size() == 1) {
        const TValue Key = FOwner.Store().Get(Row, FSource.KeyColumns[0]);
        const double* Real = std::get_if<double>(&Key);
        const int64_t* Whole = std::get_if<int64_t>(&Key);
        if ((Real || Whole) && (FKeySpan || Asking)) {
            if (!FKeySpan) {
                const std::string& K = FSource.ColumnSql[FSource.KeyColumns[0]];
                QSqlQuery Q =
                    RunStatement(FOwner.Connection(),
                                 "SELECT (SELECT min(" + K + ") FROM " + FSource.From +
                                     "), (SELECT max(" + K + ") FROM " + FSource.From + ")",
                                 {}, "Cannot read", true);
                bool Low = false, High = false;
                FKeySpan = std::make_pair(Q.value(0).toDouble(&Low), Q.value(1).toDouble(&High));
                if (!Low || !High) {
                    FKeySpan = std::make_pair(0.0, 0.0);
                }
            }
            const double At = Real ? *Real : double(*Whole);
            const auto [Least, Greatest] = *FKeySpan;
            if (Greatest > Least && std::isfinite(At)) {
                Fraction = std::clamp((At - Least) / (Greatest - Least), 0.0, 1.0);
            }
        }
    }
    return std::min(Records - 1, size_t(Fraction * double(Records - 1)));
}

size_t TPagedReader::NumberFromFound(size_t Row, const std::vector<QVariant>& Place) const {
    const size_t PageSize = FSource.PageSize;
    // Guessed from what is known: the Locate costs the database's search and nothing else.
    const size_t Seq = GuessedPlace(Row, false) / PageSize * PageSize;
    // The record alone stays: copied aside with its exact key, the pages dropped, put back
    // as the first record of its page.
    TRecordStore& Store = FOwner.MutableStore();
    TRecordStore Kept;
    Kept.Reset(Store.Classes());
    Kept.AppendCopyOf(Store, Row);
    std::unique_ptr<TExactKey> Exact;
    if (const TExactKey* Read = ExactOf(Row)) {
        Exact = std::make_unique<TExactKey>(*Read);
    }
    DropPages();
    FEnd.reset();
    TPage Page;
    Page.StoreRow = Store.AppendCopyOf(Kept, 0);
    FExact.resize(Page.StoreRow);
    Page.Keys = Exact ? Exact->AsRead : OrderOf(Page.StoreRow);
    FExact.push_back(std::move(Exact));
    Page.Rows = 1;
    Page.Used = ++FClock;
    Page.Partial = true;
    FPages.emplace(Seq / PageSize, std::move(Page));
    FOwner.StoreRowsReplaced();
    FFound = TFound{Seq, Place};
    // From the event loop, right after: a better guess where the database can tell it
    // cheaply, and the count of its place started on a connection of its own.
    QTimer::singleShot(0, FNotices.get(), [this] {
        if (FFound) {
            GuessAgain();
        }
        if (FFound) {
            CountPlaceInBackground();
        }
    });
    return Seq;
}

void TPagedReader::GuessAgain() const {
    const size_t PageSize = FSource.PageSize;
    const auto It = FPages.find(FFound->Seq / PageSize);
    if (It == FPages.end() || It->second.Rows == 0) {
        return;
    }
    const size_t Row = It->second.StoreRow + FFound->Seq % PageSize;
    const size_t Seq = GuessedPlace(Row, true) / PageSize * PageSize;
    // Moved by whole pages, below no page held.
    long long By = static_cast<long long>(Seq) - static_cast<long long>(FFound->Seq);
    By = std::max(By, -static_cast<long long>(FPages.begin()->first * PageSize));
    if (By != 0) {
        FFound->Seq = size_t(static_cast<long long>(FFound->Seq) + By);
        Shift(By, std::nullopt);
    }
}

std::string TPagedReader::PlaceSql(std::vector<QVariant>& Params) const {
    std::string Where = Condition(Params);
    Where += (Where.empty() ? "" : " AND ") + Past(false, FFound->Place, Params);
    return "SELECT count(*) FROM " + FSource.From + " WHERE " + Where;
}

void TPagedReader::CountPlaceInBackground() const {
    std::vector<QVariant> Params;
    const std::string Sql = PlaceSql(Params);
    FCounter.CountInBackground(Sql, Params, [this] { FOwner.RecordCountKnown(); });
}

void TPagedReader::ExactPlaces() const {
    if (FFound) {
        std::vector<QVariant> Params;
        const std::string Sql = PlaceSql(Params);
        PlaceFound(FCounter.Count(Sql, Params)); // the background count if on its way
    }
    if (FEnd) {
        RenumberByCount();
    }
}

void TPagedReader::PlaceFound(size_t Place) const {
    const long long By = static_cast<long long>(Place) - static_cast<long long>(FFound->Seq);
    FFound.reset();
    std::vector<QVariant> Params;
    const std::string Sql = CountSql(Params);
    Shift(By, FCounter.Known(Sql, Params));
}

void TPagedReader::EndFoundAt(size_t End) const {
    // Numbered from the end, the end is a whole page and never before the second page.
    const size_t PageSize = FSource.PageSize;
    const size_t Whole = std::max((End + PageSize - 1) / PageSize * PageSize, 2 * PageSize);
    FFound.reset();
    FEnd = Whole;
    Shift(static_cast<long long>(Whole) - static_cast<long long>(End), std::nullopt);
}

bool TPagedReader::CompletePage(size_t Number) const {
    TPage& Page = FPages.at(Number);
    const size_t Wanted = FSource.PageSize - Page.Rows;
    std::vector<QVariant> Params;
    std::string Where = Condition(Params);
    Where += (Where.empty() ? "" : " AND ") +
             Past(true, BoundOrder(Page.StoreRow + Page.Rows - 1), Params);
    const auto After = FPages.find(Number + 1);
    const bool Bounded = After != FPages.end() && After->second.Rows > 0;
    if (Bounded) {
        Where += " AND " + Past(false, BoundOrder(After->second.StoreRow), Params);
    }
    // The page's rows copied after the store's end, the rest read after them: a page's rows
    // stand together.
    TRecordStore& Store = FOwner.MutableStore();
    const size_t Old = Page.StoreRow;
    const size_t Rows = Page.Rows;
    const size_t Start = Store.RowCount();
    FExact.resize(Start);
    for (size_t R = 0; R < Rows; ++R) {
        Store.AppendCopyOf(Old + R);
        const TExactKey* Read = ExactOf(Old + R);
        FExact.push_back(Read ? std::make_unique<TExactKey>(*Read) : nullptr);
    }
    const size_t Got =
        LoadInto("SELECT " + FReadList + " FROM " + FSource.From + " WHERE " + Where +
                     " ORDER BY " + FOrder.List + " LIMIT " + std::to_string(Wanted),
                 Params);
    for (size_t R = 0; R < Got; ++R) {
        const TExactKey* Read = ExactOf(Start + Rows + R);
        const std::vector<TValue> Order = Read ? Read->AsRead : OrderOf(Start + Rows + R);
        Page.Keys.insert(Page.Keys.end(), Order.begin(), Order.end());
    }
    RemoveStoreRows(Old, Rows);
    Page.StoreRow = Start - Rows;
    Page.Rows = Rows + Got;
    Page.Partial = false;
    if (Got == Wanted) {
        return true;
    }
    if (Bounded) {
        // Fewer records than numbered before the next page: others deleted some, and the
        // pages after are numbered wrongly now. The rest is read after it when asked.
        Page.Partial = true;
        DropPagesFrom(Number + 1);
        return true;
    }
    EndFoundAt(Number * FSource.PageSize + Page.Rows); // the sequence ends in this page
    return false;
}
