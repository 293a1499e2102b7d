// Paged reading: Locate and Lookup by the database. The first matching record of the sequence
// is found with a WHERE in the sequence's order; in a page held its index is known, else the
// records are numbered around it (paged_reader_found.cpp). With records held apart its place
// is counted from the nearer end and its page read in that order around it; the records held
// apart are compared in memory.
#include "paged_reader.h"

#include "db_data_set.h"
#include "engine.h"
#include "filter_sql.h"
#include "locate_match.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

std::string TPagedReader::AsReadEquals(size_t Column, const TValue& Key,
                                       std::vector<QVariant>& Params) const {
    const TSqlFilterDialect& Dialect = FOwner.Engine().FilterDialect();
    const std::string& C = FSource.ColumnSql[Column];
    const TFieldType Type = FOwner.StoreColumnType(Column);
    // A date, time or date-time as the records read it (another program may have stored a
    // number or another text form), as the filter compares it. The record keeps whole
    // seconds, the database may keep fractions: every moment within the second matches.
    const std::string Value = Dialect.ByCode(Dialect.StoredValue(C, Type), Type);
    const int64_t* Seconds = std::get_if<int64_t>(&Key);
    if (Seconds && (Type == ftDateTime || (Type == ftTime && *Seconds < 86399))) {
        Params.push_back(Parameter(Column, Key));
        Params.push_back(Parameter(Column, TValue(*Seconds + 1)));
        return "(" + Value + " >= ? AND " + Value + " < ?)";
    }
    // A number the record holds as a double, which the database may hold with more digits
    // (a numeric, an integer beyond 2^53): the values between the doubles on either side,
    // which an index serves, that read as this one.
    const double* Number = std::get_if<double>(&Key);
    if (Number && std::isfinite(*Number) && StorageClassOf(Type) == TStorageClass::scFloat) {
        const double Below = std::nextafter(*Number, -HUGE_VAL);
        const double Above = std::nextafter(*Number, HUGE_VAL);
        if (std::isfinite(Below) && std::isfinite(Above)) {
            Params.push_back(Parameter(Column, TValue(Below)));
            Params.push_back(Parameter(Column, TValue(Above)));
            Params.push_back(Parameter(Column, Key));
            // (Both engines read DOUBLE PRECISION as their double.)
            return "(" + C + " > ? AND " + C + " < ? AND CAST(" + C + " AS DOUBLE PRECISION) = ?)";
        }
    }
    Params.push_back(Parameter(Column, Key));
    return Value + " = ?";
}

bool TPagedReader::LocateCondition(const std::vector<int>& Columns, const std::vector<TValue>& Keys,
                                   bool Caseless, bool Partial, std::string& Match,
                                   std::vector<QVariant>& MatchParams) const {
    const TSqlFilterDialect& Dialect = FOwner.Engine().FilterDialect();
    const std::string Text = Dialect.TextParameter();
    for (size_t K = 0; K < Columns.size(); ++K) {
        const size_t Column = size_t(Columns[K]);
        const std::string& C = FSource.ComparedSql[Column];
        const TFieldType Type = FOwner.StoreColumnType(Column);
        const bool IsText = LocateComparesText(Type);
        const TValue& Key = Keys[K];
        const std::string* S = std::get_if<std::string>(&Key);
        std::string Cond;
        if (IsNullValue(Key) || (IsText && S && S->empty())) {
            // Blank: NULL, or the empty text or bytes, which the records read as blank.
            const bool Bytes = Type == ftBlob || Type == ftBytes || Type == ftGraphic;
            Cond = IsText && Dialect.MayHoldEmptyText(Type)
                       ? "(" + C + " IS NULL OR " + C + " = '')"
                   : Bytes ? "(" + C + " IS NULL OR length(" + C + ") = 0)"
                           : C + " IS NULL";
        } else if (!IsText || !S) {
            Cond = AsReadEquals(Column, Key, MatchParams);
        } else {
            // Text by character code, folded as in memory where asked: never by the column's
            // collation, which may ignore case where the key must not.
            const QVariant Value = Parameter(Column, Key);
            std::string Have = C, Want = Text;
            if (Caseless) {
                Have = Dialect.Folded(C, ffCase);
                Want = Dialect.Folded(Text, ffCase);
                if (Have.empty() || Want.empty()) {
                    return false; // no exact folding in this database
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
    return true;
}

size_t TPagedReader::ReadFirstMatch(const std::string& Match,
                                    const std::vector<QVariant>& MatchParams) const {
    // The first record of the database's sequence that matches, read into the store with its
    // exact key: the database's own search, and nothing else.
    std::vector<QVariant> Params;
    std::string Where = Condition(Params);
    Params.insert(Params.end(), MatchParams.begin(), MatchParams.end());
    Where += (Where.empty() ? "" : " AND ") + Match;
    const size_t Row = FOwner.Store().RowCount();
    const size_t Read = LoadInto("SELECT " + FReadList + " FROM " + FSource.From + " WHERE " +
                                     Where + " ORDER BY " + FOrder.List + " LIMIT 1",
                                 Params);
    if (Read == 1) {
        return Row;
    }
    if (Read > 0) {
        RemoveStoreRows(Row, Read);
    }
    return PagedNoRecord;
}

std::optional<size_t> TPagedReader::LookupRecord(const std::vector<int>& Columns,
                                                 const std::vector<TValue>& Keys, bool Caseless,
                                                 bool Partial) const {
    // Records held apart come before or after it by places that need counting: found by the
    // dataset's own look through the visible records then.
    if (FResident || !FHeld.empty()) {
        return std::nullopt;
    }
    std::string Match;
    std::vector<QVariant> MatchParams;
    if (!LocateCondition(Columns, Keys, Caseless, Partial, Match, MatchParams)) {
        return std::nullopt;
    }
    if (FLookedUp != PagedNoRecord) {
        const size_t Last = FLookedUp;
        FLookedUp = PagedNoRecord;
        RemoveStoreRows(Last, 1);
    }
    const size_t Row = ReadFirstMatch(Match, MatchParams);
    if (Row == PagedNoRecord) {
        return PagedNoRecord;
    }
    if (const std::optional<size_t> Seq = HeldIndexOf(Row)) {
        RemoveStoreRows(Row, 1);
        return StoreRow(*Seq); // the record as held (this dataset may have changed it)
    }
    FLookedUp = Row;
    return Row;
}

std::optional<size_t> TPagedReader::LocateRecord(const std::vector<int>& Columns,
                                                 const std::vector<TValue>& Keys, bool Caseless,
                                                 bool Partial, bool Moving) const {
    if (FResident) {
        return std::nullopt; // every visible record is in the store: looked through there
    }
    std::string Match;
    std::vector<QVariant> MatchParams;
    if (!LocateCondition(Columns, Keys, Caseless, Partial, Match, MatchParams)) {
        return std::nullopt;
    }
    const size_t Row = ReadFirstMatch(Match, MatchParams);
    const size_t Read = Row == PagedNoRecord ? 0 : 1;
    if (Read == 1 && FHeld.empty()) {
        // In a page held, its index is known; else the cursor goes to it numbered around it,
        // its place counted in the background.
        if (const std::optional<size_t> Seq = HeldIndexOf(Row)) {
            RemoveStoreRows(Row, 1);
            return *Seq;
        }
        if (Moving) {
            return NumberFromFound(Row, BoundOrder(Row));
        }
    }
    // Records held apart (or a Lookup): the record is placed by counting from the nearer end.
    size_t Found = PagedNoRecord;
    if (Read == 1) {
        const std::vector<QVariant> Place = BoundOrder(Row);
        RemoveStoreRows(Row, 1);
        // Its place in the sequence, counted from the nearer end: the records after it, or
        // before it, counted only this far; the whole count before it when far from both.
        const size_t Near = std::max<size_t>(FSource.PageSize * FSource.MaxPages, 10000);
        std::optional<size_t> Seq;
        if (FCount || FEnd || (Moving && FHeld.empty())) {
            const size_t After = CountUpTo(true, Place, Near);
            if (After < Near) {
                if (!FCount && !FEnd) {
                    NumberFromEnd(); // the cursor goes there: numbered back from the end
                }
                const size_t End = FCount ? *FCount : FEnd ? *FEnd : 0;
                if (After < End) {
                    Seq = End - 1 - After;
                }
            }
        }
        if (!Seq) {
            const size_t Below = CountUpTo(false, Place, Near);
            Seq = Below < Near ? Below : CountUpTo(false, Place, PagedNoRecord);
            if (FEnd) {
                RenumberByCount(); // counted from the start: every place is from the start
            }
        }
        ReadPageAround(*Seq, Place);
        // Its visible index: the held records placed before it come first.
        Found = *Seq;
        for (size_t I = 0; I < FPins.size() && FPins[I].Position - I <= *Seq; ++I) {
            ++Found;
        }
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

size_t TPagedReader::CountUpTo(bool After, const std::vector<QVariant>& Place, size_t Limit) const {
    std::vector<QVariant> Params;
    std::string Where = Condition(Params);
    Where += (Where.empty() ? "" : " AND ") + Past(After, Place, Params);
    const std::string Sql =
        Limit == PagedNoRecord ? "SELECT count(*) FROM " + FSource.From + " WHERE " + Where
                               : "SELECT count(*) FROM (SELECT 1 FROM " + FSource.From + " WHERE " +
                                     Where + " LIMIT " + std::to_string(Limit) + ") AS near";
    QSqlQuery Q =
        RunStatement(FOwner.Connection(), Sql, Params, "Cannot count the records of", true);
    return size_t(Q.value(0).toLongLong());
}

bool TPagedReader::ReadPageAround(size_t Seq, const std::vector<QVariant>& Place,
                                  const TKeptRow* Kept) const {
    const size_t PageSize = FSource.PageSize;
    const size_t Number = Seq / PageSize;
    const size_t Start = Number * PageSize;
    // A page held, or next to one (read from it), or the first numbered from the end (which
    // the count must place): the move reads it.
    if (FPages.count(Number) || FPages.count(Number + 1) ||
        (Number > 0 && FPages.count(Number - 1)) || (FEnd && Number == 0)) {
        return false;
    }
    const size_t End = FCount ? *FCount : FEnd ? *FEnd : PagedNoRecord;
    const size_t Rows = std::min(PageSize, End - Start);
    const size_t Before = Seq - Start;
    if (Before >= Rows) {
        return false;
    }
    if (FPages.size() >= FSource.MaxPages) {
        Evict();
    }
    const std::string Select = "SELECT " + FReadList + " FROM " + FSource.From + " WHERE ";
    auto Beyond = [&](bool After, std::vector<QVariant>& Params) {
        std::string Where = Condition(Params);
        return Where + (Where.empty() ? "" : " AND ") + Past(After, Place, Params, After);
    };
    TPage Page;
    Page.StoreRow = FOwner.Store().RowCount();
    size_t Got = 0;
    if (Before > 0) {
        std::vector<QVariant> Params;
        const std::string Where = Beyond(false, Params);
        Got = LoadInto("SELECT * FROM (" + Select + Where + " ORDER BY " + FOrder.ListDesc +
                           " LIMIT " + std::to_string(Before) + ") AS page ORDER BY " + FOrder.List,
                       Params);
    }
    if (Got == Before && Kept) {
        TRecordStore& Store = FOwner.MutableStore();
        const size_t Row = Store.InsertRow(Store.RowCount());
        for (size_t C = 0; C < Kept->Values.size() && C < Store.ColumnCount(); ++C) {
            Store.Set(Row, C, Kept->Values[C]);
            if (Kept->EmptyText[C]) {
                Store.SetEmptyText(Row, C);
            }
        }
        FExact.resize(Row);
        FExact.push_back(Kept->Exact ? std::make_unique<TExactKey>(*Kept->Exact) : nullptr);
        FOwner.StoreRowsReplaced();
        ++Got;
    }
    if (Got == Before + (Kept ? 1 : 0) && Got < Rows) {
        std::vector<QVariant> Params;
        // The record itself and after it, or only after it when kept.
        std::string Where = Condition(Params);
        Where += (Where.empty() ? "" : " AND ") + Past(true, Place, Params, !Kept);
        Got += LoadInto(Select + Where + " ORDER BY " + FOrder.List + " LIMIT " +
                            std::to_string(Rows - Got),
                        Params);
    }
    if (Got != Rows) {
        RemoveStoreRows(Page.StoreRow, Got); // not as numbered: others changed the table
        return false;
    }
    Page.Rows = Rows;
    for (size_t R = 0; R < Page.Rows; ++R) {
        for (const TValue& V : OrderOf(Page.StoreRow + R)) {
            Page.Keys.push_back(V);
        }
    }
    Page.Used = ++FClock;
    FPages.emplace(Number, std::move(Page));
    return true;
}
