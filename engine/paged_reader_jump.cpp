// Paged reading: far jumps. The database's walk to a far page's first record runs on a
// background connection of the table's while the table's thread waits with the windows painting and
// a progress window whose Cancel stops the walk at the database; the page is then read from that
// record by keyset.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "long_operation.h"

#include <algorithm>

const std::vector<QVariant>* TPagedReader::JumpKey(size_t Number, bool Backwards, size_t Offset,
                                                   const std::string& Where,
                                                   const std::vector<QVariant>& Params) const {
    if (FJump && FJump->Number == Number && FJump->Backwards == Backwards &&
        FJump->Offset == Offset) {
        return &FJump->Key;
    }
    // The walk passes only the columns of the order; the one record it reaches is then read
    // exactly (a text form made of every record walked over would cost more than the walk):
    // its place in the order, the sort columns and then the key, named apart from the columns.
    std::vector<size_t> Walked = FOrder.SortColumns;
    for (size_t C : FSource.KeyColumns) {
        if (std::find(Walked.begin(), Walked.end(), C) == Walked.end()) {
            Walked.push_back(C);
        }
    }
    std::string Columns, Exact;
    for (size_t C : Walked) {
        Columns += (Columns.empty() ? "" : ", ") + FSource.ColumnSql[C];
    }
    for (size_t S = 0; S < FOrder.SortExact.size(); ++S) {
        Exact += FOrder.SortExact[S] + " AS " +
                 FOwner.Engine().QuoteIdentifier("exact sort " + std::to_string(S)) + ", ";
    }
    for (size_t K = 0; K < FSource.KeyColumns.size(); ++K) {
        Exact += (K ? ", " : "") +
                 (FSource.ExactKeySql.empty() ? FSource.ColumnSql[FSource.KeyColumns[K]]
                                              : FSource.ExactKeySql[K]) +
                 " AS " + FOwner.Engine().QuoteIdentifier("exact key " + std::to_string(K));
    }
    const std::string Sql = "SELECT " + Exact + " FROM (SELECT " + Columns + " FROM " +
                            FSource.From + (Where.empty() ? "" : " WHERE " + Where) + " ORDER BY " +
                            (Backwards ? FOrder.ListDesc : FOrder.List) + " LIMIT 1 OFFSET " +
                            std::to_string(Offset) + ") AS jump";
    auto Walk =
        std::make_unique<TBackgroundStatement>(FBackground, FOwner.Connection().connectionName(),
                                               AliasDefinition(FOwner.DatabaseName()), Sql, Params);
    const size_t Record = Number * FSource.PageSize + 1;
    try {
        const TLongOperation Moving("Moving to record " + std::to_string(Record), 0);
        WaitInLongOperation([&Walk](int Ms) { return Walk->WaitFor(Ms); });
    } catch (const EOperationCancelled&) {
        // Nothing was changed: the cursor and the pages stay as they were.
        FCancelledJumps.Add(std::move(Walk));
        throw;
    }
    std::optional<std::vector<QVariant>> Key = Walk->Answer();
    if (!Key) {
        FOwner.RaiseRefusal("Cannot read", Walk->Error(), FSource.Table);
    }
    FJump = TJump{Number, Backwards, Offset, std::move(*Key)};
    return nullptr;
}
