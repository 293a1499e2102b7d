// Paged reading: the order of the database's sequence — the dataset's sort column, if any, as
// the in-memory sort orders it, then the key — and the keyset conditions that step along it.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "field.h"

#include <QSqlQuery>

#include <algorithm>

void TPagedReader::SetOrder() {
    FOrder = TOrderSql();
    FOrderedBy = FOwner.SortField();
    FOrderedDescending = FOwner.SortDescending();
    const TEngine& E = FOwner.Engine();
    const TSqlFilterDialect& D = E.FilterDialect();
    std::vector<std::string> SortExact;
    if (const TField* F =
            FOwner.SortField().empty() ? nullptr : FOwner.FindField(FOwner.SortField());
        F && F->FieldKind() == fkData && F->StoreColumn() >= 0) {
        const size_t C = size_t(F->StoreColumn());
        const TFieldType Type = FOwner.StoreColumnType(C);
        // As the record reads the column (a number in an SQLite date column as a date; the
        // empty text blank, as NULL is), text by character code as the in-memory sort
        // compares it.
        const bool Text = Type == ftString || Type == ftMemo;
        std::string Value = D.StoredValue(FSource.ComparedSql[C], Type);
        if (Text && D.MayHoldEmptyText(Type) && !HoldsNoEmptyText(C, F->FieldName())) {
            Value = "(CASE WHEN " + D.ByCode(Value, ftString) + " = '' THEN NULL ELSE " + Value +
                    " END)";
        }
        FOrder.SortColumns.push_back(C);
        FOrder.SortSql.push_back(D.ByCode(Value, Text ? ftString : Type));
        FOrder.SortDescending.push_back(FOwner.SortDescending());
        SortExact.push_back(E.ExactKeyExpression(Value));
    }
    // Blank (NULL, or the empty text) is the lowest value, as in memory: first ascending, last
    // descending (SQLite's own rule; PostgreSQL's is the other way round, so it is written).
    for (size_t I = 0; I < FOrder.SortSql.size(); ++I) {
        const std::string& S = FOrder.SortSql[I];
        const bool Desc = FOrder.SortDescending[I];
        FOrder.List += S + (Desc ? " DESC NULLS LAST, " : " NULLS FIRST, ");
        FOrder.ListDesc += S + (Desc ? " NULLS FIRST, " : " DESC NULLS LAST, ");
    }
    std::string Keys, Marks;
    for (size_t K = 0; K < FSource.KeyColumns.size(); ++K) {
        const std::string& C = FSource.ColumnSql[FSource.KeyColumns[K]];
        Keys += (K ? ", " : "") + C;
        FOrder.ListDesc += (K ? ", " : "") + C + " DESC";
        Marks += K ? ", ?" : "?";
    }
    FOrder.List += Keys;
    const bool Composite = FSource.KeyColumns.size() > 1;
    FOrder.KeyRow = Composite ? "(" + Keys + ")" : Keys;
    FOrder.KeyMarks = Composite ? "(" + Marks + ")" : Marks;
    // What a page reads: the columns, the key read exactly, the sort columns read exactly.
    FReadList = FSource.SelectList;
    size_t N = 0;
    auto Read = [&](const std::string& Exact) {
        FReadList += ", " + Exact + " AS " + E.QuoteIdentifier("exact " + std::to_string(N++));
    };
    // A key the store holds exactly (the server's integers) is bound from the store.
    const bool RowIdInStore = FSource.KeyInStore && FSource.KeyColumns.size() == 1 &&
                              StoredKeyOf(FSource.KeyColumns[0]) == skInteger;
    const bool KeysInStore =
        RowIdInStore ||
        std::all_of(FSource.KeyColumns.begin(), FSource.KeyColumns.end(),
                    [&](size_t C) { return E.StoresExactly(FOwner.StoreColumnType(C)); });
    FExactKeysRead = KeysInStore ? 0 : FSource.ExactKeySql.size();
    std::for_each(FSource.ExactKeySql.begin(), FSource.ExactKeySql.begin() + long(FExactKeysRead),
                  Read);
    FSortExact =
        !FSource.ExactKeySql.empty() && !SortExact.empty() &&
        std::none_of(SortExact.begin(), SortExact.end(), [](const auto& X) { return X.empty(); });
    if (FSortExact) {
        std::for_each(SortExact.begin(), SortExact.end(), Read);
        FOrder.SortExact = SortExact;
    } else {
        // Bound from the store's values; a jump's walk reads the compared value itself.
        FOrder.SortExact = FOrder.SortSql;
    }
}

bool TPagedReader::HoldsNoEmptyText(size_t Column, const std::string& Name) const {
    if (auto It = FNoEmptyText.find(Column); It != FNoEmptyText.end()) {
        return It->second;
    }
    // Only an index makes it cheap to know; without one the sort reads every row anyway.
    QSqlDatabase Db = FOwner.Connection();
    bool None = false;
    if (FOwner.Engine().IndexLeadsWith(Db, FSource.From, Name)) {
        const std::string C =
            FOwner.Engine().FilterDialect().ByCode(FSource.ComparedSql[Column], ftString);
        QSqlQuery Q(Db);
        None = Q.exec(QString::fromStdString("SELECT count(*) FROM (SELECT 1 FROM " + FSource.From +
                                             " WHERE " + C + " = '' LIMIT 1) AS e")) &&
               Q.next() && Q.value(0).toLongLong() == 0;
    }
    FNoEmptyText[Column] = None;
    return None;
}

std::vector<TValue> TPagedReader::OrderOf(size_t StoreRow) const {
    std::vector<TValue> Values;
    AppendOrderOf(StoreRow, Values);
    return Values;
}

void TPagedReader::AppendOrderOf(size_t StoreRow, std::vector<TValue>& To) const {
    for (size_t C : FOrder.SortColumns) {
        To.push_back(FOwner.Store().Get(StoreRow, C));
    }
    for (size_t C : FSource.KeyColumns) {
        To.push_back(FOwner.Store().Get(StoreRow, C));
    }
}

std::vector<QVariant> TPagedReader::BoundOrder(size_t StoreRow) const {
    std::vector<QVariant> Bound;
    const size_t Sorts = FOrder.SortColumns.size();
    const TExactKey* Read = ExactOf(StoreRow);
    const bool Exact = Read && Read->SortBound.size() == Sorts;
    for (size_t I = 0; I < Sorts; ++I) {
        const size_t C = FOrder.SortColumns[I];
        const TValue Now = FOwner.Store().Get(StoreRow, C);
        Bound.push_back(Exact && Read->AsRead.size() > I && Read->AsRead[I] == Now
                            ? Read->SortBound[I]
                            : Parameter(C, Now));
    }
    for (QVariant& V : BoundKey(StoreRow)) {
        Bound.push_back(std::move(V));
    }
    return Bound;
}

std::string TPagedReader::Past(bool After, const std::vector<QVariant>& Bound,
                               std::vector<QVariant>& Params, bool OrEqual) const {
    const size_t Sorts = FOrder.SortColumns.size();
    const bool WithKey = Bound.size() > Sorts;
    // From the last column outwards: past in this column, or equal in it and past in the rest.
    const char* Op = After ? (OrEqual ? " >= " : " > ") : (OrEqual ? " <= " : " < ");
    std::string Sql = WithKey ? FOrder.KeyRow + Op + FOrder.KeyMarks : "";
    std::vector<QVariant> Values(WithKey ? Bound.begin() + long(Sorts) : Bound.end(), Bound.end());
    for (size_t I = Sorts; I-- > 0;) {
        const std::string& S = FOrder.SortSql[I];
        const QVariant& V = Bound[I];
        // NULL is the lowest value: past a value upwards lie the greater ones (and, past
        // NULL, every value); downwards the smaller ones and NULL (and, past NULL, none).
        const bool Up = After != FOrder.SortDescending[I];
        std::string Beyond;
        std::vector<QVariant> Here;
        if (V.isNull()) {
            Beyond = Up ? S + " IS NOT NULL" : "";
        } else if (Up) {
            Beyond = S + " > ?";
            Here.push_back(V);
        } else {
            Beyond = "(" + S + " < ? OR " + S + " IS NULL)";
            Here.push_back(V);
        }
        std::string Same = V.isNull() ? S + " IS NULL" : S + " = ?";
        if (!V.isNull()) {
            Here.push_back(V);
        }
        if (!Sql.empty()) {
            Same = "(" + Same + " AND " + Sql + ")";
        }
        Sql = Beyond.empty() ? Same : "(" + Beyond + " OR " + Same + ")";
        if (I == 0 && Up && !V.isNull()) {
            // The same condition, with a bound an index on the column can start from.
            Sql = "(" + S + " >= ? AND " + Sql + ")";
            Here.insert(Here.begin(), V);
        }
        Here.insert(Here.end(), Values.begin(), Values.end());
        Values = std::move(Here);
    }
    Params.insert(Params.end(), Values.begin(), Values.end());
    return Sql.empty() ? "1 = 1" : Sql;
}

bool TPagedReader::SortsBefore(const THeld& A, const THeld& B) const {
    for (size_t I = 0; I < FOrder.SortColumns.size(); ++I) {
        const size_t C = FOrder.SortColumns[I];
        const TValue VA = FOwner.Store().Get(A.StoreRow, C);
        const TValue VB = FOwner.Store().Get(B.StoreRow, C);
        if (VA != VB) {
            // As the in-memory sort compares: NULL lowest, text by its bytes, numbers.
            return (VA < VB) != FOrder.SortDescending[I];
        }
    }
    return false;
}
