// Paged reading: the records that lookup fields of other datasets find by key in this table,
// read by the database and kept apart from the pages, a bounded number of them.
#include "paged_reader.h"

#include "db_data_set.h"

#include <algorithm>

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
