// Paged reading: the count of the database's sequence, what is known of it before it is
// counted (the database's estimate, the records read so far), and counts of a filter with a
// part that only memory can test, read a slice at a time.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "filter_bound.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

std::string TPagedReader::CountSql(std::vector<QVariant>& Params) const {
    const std::string Where = Condition(Params);
    return "SELECT count(*) FROM " + FSource.From + (Where.empty() ? "" : " WHERE " + Where);
}

TCountEstimate TPagedReader::EstimatedCount() const {
    return Estimate(true);
}

TCountEstimate TPagedReader::Estimate(bool StartCounting) const {
    if (FFound) {
        // Numbered around a record found: about the table's count (its own, when known),
        // never less than the records numbered, until the record's place is known.
        std::vector<QVariant> PlaceParams;
        const std::string Place = PlaceSql(PlaceParams);
        if (const std::optional<size_t> Known = FCounter.Known(Place, PlaceParams)) {
            PlaceFound(*Known);
            return Estimate(StartCounting);
        }
        if (StartCounting) {
            std::vector<QVariant> Params;
            const std::string Sql = CountSql(Params);
            FCounter.CountInBackground(Sql, Params, [this] { FOwner.RecordCountKnown(); });
            CountPlaceInBackground();
        }
        return {RoughCount(true), TCountEstimate::ceAbout};
    }
    if (FEnd) {
        // Numbered from an estimated end: that end, until the count places the records.
        std::vector<QVariant> Params;
        const std::string Sql = CountSql(Params);
        if (const std::optional<size_t> Known = FCounter.Known(Sql, Params)) {
            Renumber(*Known);
            return {Count(), TCountEstimate::ceExact};
        }
        if (StartCounting) {
            FCounter.CountInBackground(Sql, Params, [this] { FOwner.RecordCountKnown(); });
        }
        return {*FEnd, TCountEstimate::ceAbout};
    }
    if (FResident || FCount) {
        return {Count(), TCountEstimate::ceExact};
    }
    std::vector<QVariant> Params;
    const std::string Sql = CountSql(Params);
    if (const std::optional<size_t> Known = FCounter.Known(Sql, Params)) {
        FCount = *Known;
        return {Count(), TCountEstimate::ceExact};
    }
    if (StartCounting) {
        FCounter.CountInBackground(Sql, Params, [this] { FOwner.RecordCountKnown(); });
    }
    // At least the records of the pages read: the furthest one's end.
    size_t Read = 0;
    for (const auto& [Number, Page] : FPages) {
        Read = std::max(Read, Number * FSource.PageSize + Page.Rows);
    }
    if (FWhere.empty()) {
        if (!FEstimate) {
            QSqlDatabase Db = FOwner.Connection();
            FEstimate = FOwner.Engine().EstimatedRowCount(Db, FSource.From);
        }
        if (*FEstimate >= 0 && size_t(*FEstimate) > Read) {
            return {size_t(*FEstimate) + FPins.size(), TCountEstimate::ceAbout};
        }
    }
    return {Read + FPins.size(), TCountEstimate::ceAtLeast};
}

size_t TPagedReader::RoughCount(bool Asking) const {
    size_t Records = 0;
    std::vector<QVariant> Params;
    const std::string Sql = CountSql(Params);
    if (FCount && !FFound) {
        Records = *FCount;
    } else if (const std::optional<size_t> Known = FCounter.Known(Sql, Params)) {
        Records = *Known;
    } else if (FWhere.empty()) {
        if (!FEstimate && Asking) {
            QSqlDatabase Db = FOwner.Connection();
            FEstimate = FOwner.Engine().EstimatedRowCount(Db, FSource.From);
        }
        Records = FEstimate ? size_t(std::max<long long>(*FEstimate, 0)) : 0;
    }
    for (const auto& [Number, Page] : FPages) {
        Records = std::max(Records, Number * FSource.PageSize + Page.Rows);
    }
    return Records;
}

size_t TPagedReader::CountTested(const std::string& Sql, const std::vector<QVariant>& Params,
                                 const TCompiledFilter& Rest) const {
    QSqlQuery Q = RunStatement(FOwner.Connection(), Sql, Params, "Cannot count the records of");
    // A store of its own with the table's columns, emptied after each slice.
    TRecordStore Slice;
    std::vector<TStorageClass> Classes;
    for (size_t C = 0; C < FOwner.Store().ColumnCount(); ++C) {
        Classes.push_back(FOwner.Store().ClassOf(C));
    }
    Slice.Reset(Classes);
    std::vector<int> ResultColumns(FSource.ColumnSql.size());
    for (size_t I = 0; I < ResultColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    constexpr size_t SliceRows = 4096;
    size_t N = 0;
    for (;;) {
        const size_t Read =
            FOwner.LoadRows(Q, Slice, ResultColumns, "Cannot read " + FSource.Context, SliceRows);
        for (size_t R = 0; R < Slice.RowCount(); ++R) {
            N += Rest.Matches(Slice, R);
        }
        Slice.Clear();
        if (Read < SliceRows) {
            return N;
        }
    }
}

void TPagedReader::CountLearned() const {
    // Told from the event loop: a page may be read while a grid paints, which must not see
    // its rows change under it.
    if (FCountNoticePending) {
        return;
    }
    FCountNoticePending = true;
    QTimer::singleShot(0, FNotices.get(), [this] {
        FCountNoticePending = false;
        FOwner.RecordCountKnown();
    });
}

size_t TPagedReader::DatabaseCount() const {
    if (FResident) {
        return FResidentRows.size();
    }
    if (FFound || FEnd) {
        ExactPlaces();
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
size_t TPagedReader::CountMatching(const std::string& Text, TFilterOptions Options) const {
    const auto Bound = FOwner.BindFilterText(Text, Options);
    const TSqlFilter Sql = TranslateFilter(
        Bound.get(), FOwner.Engine().FilterDialect(),
        [this](const TFilterColumn& C) { return FSource.ComparedSql[size_t(C.StoreColumn)]; });
    std::vector<QVariant> Params;
    for (const TSqlParam& P : Sql.Params) {
        Params.push_back(FOwner.Engine().Parameter(P.Type, P.Value));
    }
    const std::string Present = WithKeysPresent(Sql.Where);
    const std::string Where = Present.empty() ? "" : " WHERE " + Present;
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
