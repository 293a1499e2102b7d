// Paged reading: Locate by the database. The first matching record of the sequence is found
// with a WHERE in the sequence's order, its place by counting the records before it, and the
// records held apart are compared in memory; the cursor's move then reads the record's page.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "filter_sql.h"
#include "locate_match.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<size_t> TPagedReader::LocateRecord(const std::vector<int>& Columns,
                                                 const std::vector<TValue>& Keys, bool Caseless,
                                                 bool Partial) const {
    if (FResident) {
        return std::nullopt; // every visible record is in the store: looked through there
    }
    const TSqlFilterDialect& Dialect = FOwner.Engine().FilterDialect();
    const std::string Text = Dialect.TextParameter();
    std::string Match;
    std::vector<QVariant> MatchParams;
    for (size_t K = 0; K < Columns.size(); ++K) {
        const size_t Column = size_t(Columns[K]);
        const std::string& C = FSource.ColumnSql[Column];
        const TFieldType Type = FOwner.StoreColumnType(Column);
        const bool IsText = LocateComparesText(Type);
        const TValue& Key = Keys[K];
        const std::string* S = std::get_if<std::string>(&Key);
        std::string Cond;
        if (IsNullValue(Key) || (IsText && S && S->empty())) {
            Cond = IsText && Dialect.MayHoldEmptyText(Type)
                       ? "(" + C + " IS NULL OR " + C + " = '')"
                       : C + " IS NULL";
        } else if (!IsText || !S) {
            Cond = C + " = ?";
            MatchParams.push_back(Parameter(Column, Key));
        } else {
            // Text by character code, folded as in memory where asked: never by the column's
            // collation, which may ignore case where the key must not.
            const QVariant Value = Parameter(Column, Key);
            std::string Have = C, Want = Text;
            if (Caseless) {
                Have = Dialect.Folded(C, ffCase);
                Want = Dialect.Folded(Text, ffCase);
                if (Have.empty() || Want.empty()) {
                    return std::nullopt; // no exact folding in this database
                }
            }
            if (Partial) {
                Have = "substr(" + Have + ", 1, length(" + Want + "))";
                MatchParams.push_back(Value);
            }
            Cond = Dialect.ByCode(Have, ftString) + " = " + Want;
            MatchParams.push_back(Value);
        }
        Match += (Match.empty() ? "" : " AND ") + Cond;
    }
    // The first record of the database's sequence that matches, read into the store for its
    // exact key, and the number of records of the sequence before it.
    std::vector<QVariant> Params;
    std::string Where = Condition(Params);
    for (const QVariant& V : MatchParams) {
        Params.push_back(V);
    }
    Where += (Where.empty() ? "" : " AND ") + Match;
    const size_t Row = FOwner.Store().RowCount();
    const size_t Read = LoadInto("SELECT " + FReadList + " FROM " + FSource.From + " WHERE " +
                                     Where + " ORDER BY " + FOrder.List + " LIMIT 1",
                                 Params);
    size_t Found = PagedNoRecord;
    if (Read == 1) {
        std::vector<QVariant> CountParams;
        std::string Below = Condition(CountParams);
        Below += (Below.empty() ? "" : " AND ") + Past(false, BoundOrder(Row), CountParams);
        RemoveStoreRows(Row, 1);
        QSqlQuery Q(FOwner.Connection());
        Q.setForwardOnly(true);
        Q.prepare(
            QString::fromStdString("SELECT count(*) FROM " + FSource.From + " WHERE " + Below));
        for (const QVariant& P : CountParams) {
            Q.addBindValue(P);
        }
        if (!Q.exec() || !Q.next()) {
            FOwner.RaiseRefusal("Cannot count the records of", Q.lastError().text().toStdString(),
                                FSource.Context);
        }
        // Its visible index: the held records placed before it come first.
        const size_t Seq = size_t(Q.value(0).toLongLong());
        Found = Seq;
        for (size_t I = 0; I < FPins.size() && FPins[I].Position - I <= Seq; ++I) {
            ++Found;
        }
    } else if (Read > 0) {
        RemoveStoreRows(Row, Read);
    }
    // A held record before it that matches comes first.
    TLocateOptions Options;
    if (Caseless) {
        Options = Options + loCaseInsensitive;
    }
    if (Partial) {
        Options = Options + loPartialKey;
    }
    for (const TPin& Pin : FPins) {
        if (Pin.Position >= Found) {
            break;
        }
        bool All = true;
        for (size_t K = 0; All && K < Columns.size(); ++K) {
            const size_t Column = size_t(Columns[K]);
            All = LocateMatches(FOwner.Store().Get(Pin.StoreRow, Column), Keys[K],
                                LocateComparesText(FOwner.StoreColumnType(Column)), Options);
        }
        if (All) {
            return Pin.Position;
        }
    }
    return Found;
}
