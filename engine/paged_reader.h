// Paged reading of a table with a primary key: the store holds a bounded number of pages of
// records in key order (the least recently used page goes first), a page is found by keyset
// from a neighbouring page or by offset, the count and the filter are the database's. Records
// that this dataset inserted, or whose key it changed, keep the place where the user put them
// until the next Refresh, under any filter, as in a table read whole: they are held apart in
// the store, each placed before a key of the table's order, and left out of the database's.
#pragma once

#include "filter_sql.h"
#include "paged_records.h"
#include "record_counter.h"

#include <QObject>
#include <QSqlQuery>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDBDataSet;

// What the reader needs to know of its table.
struct TPagedSource {
    std::string SelectList;             // the columns in store-column order, as SQL names them
    std::string From;                   // the table as SQL names it
    std::vector<std::string> ColumnSql; // each store column as SQL names it
    // Each store column as filters, searches and sorts compare it (its text for a type read
    // as text); ColumnSql when empty.
    std::vector<std::string> ComparedSql;
    std::vector<size_t> KeyColumns;       // store columns of the primary key, in key order
    std::vector<std::string> ExactKeySql; // each key column read exactly, in key order
    std::string Context;                  // "table 'x' of database 'y'", for messages
    std::string Table;                    // the table's name as given, for refusals
    // "k IS NOT NULL" for key columns that may hold NULL (which no keyset step reaches): a
    // record another user gives a NULL key stays out of the walk and its counts until Refresh.
    std::string KeysPresent;
    // The store's values of the key are exact whatever the engine says of its type (SQLite's
    // rowid under a name holds nothing but integers): the key is not read a second time.
    bool KeyInStore = false;
    size_t PageSize = 200;
    size_t MaxPages = 16;
};

class TPagedReader final : public TPagedRecords {
  public:
    // A jump at least this far from the nearer end of the sequence (from the start, or from
    // the end once counted) finds its page on a connection of its own, where the user can
    // cancel it; a nearer one is read at once (its walk takes a few milliseconds).
    static constexpr size_t FarJumpRecords = 20000;

    TPagedReader(TDBDataSet& Owner, TPagedSource Source);

    size_t Count() const override;
    TCountEstimate EstimatedCount() const override;
    size_t StoreRow(size_t Index) const override;
    size_t Edited(size_t Index) override;
    size_t Inserted(size_t Index, const std::vector<TValue>& Values) override;
    void Deleted(size_t Index) override;
    void FilterChanged() override;
    size_t FindRecord(const std::vector<int>& Columns, const TValue* Keys) const override;
    std::optional<size_t> LocateRecord(const std::vector<int>& Columns,
                                       const std::vector<TValue>& Keys, bool Caseless, bool Partial,
                                       bool Moving) const override;
    bool HasRecord(size_t Index) const override;
    size_t LastRecord() const override;
    bool CountedFromEnd() const override { return FEnd.has_value() || FFound.has_value(); }
    bool CountedFromFound() const override { return FFound.has_value(); }
    void ExactPlaces() const override;
    std::optional<size_t> LookupRecord(const std::vector<int>& Columns,
                                       const std::vector<TValue>& Keys, bool Caseless,
                                       bool Partial) const override;
    // The background count, or the found record's place, arrived: records numbered from the
    // end, or around the found record, get their places.
    void CountArrived() const;

    // Reads the cached pages again (and forgets the pinned records' places): Refresh.
    void Reread();
    // Where the filter in force runs.
    TFilterPlacement Placement() const { return FPlacement; }
    // Records that Text under Options would select, counted by the database where it can.
    size_t CountMatching(const std::string& Text, TFilterOptions Options) const;
    // The table's records are about to change here (a post or delete): counts running on
    // other connections stop, so that they neither hold the database nor answer for before.
    void RecordsWillChange() { FCounter.Forget(); }
    // Count statements sent to the database since the table opened (tests, benchmarks).
    size_t CountStatements() const { return FCounter.StatementsSent(); }
    // Background connections opened since the table opened (a reopened one counted again).
    size_t BackgroundConnectionsOpened() const { return FBackground.Opened(); }
    size_t BackgroundStatementsRunning() const { return FBackground.Busy(); }
    // Pages held now (for tests and benchmarks: the cache stays bounded).
    size_t PagesHeld() const { return FPages.size(); }
    // The key of store row StoreRow exactly as the database holds it, ready to bind; empty
    // when the store's values are the exact key (a record this dataset wrote).
    std::vector<QVariant> ExactKeyAsRead(size_t StoreRow) const;
    // The values that bind store row StoreRow's key: exact as read, else the store's (which
    // this dataset wrote).
    std::vector<QVariant> BoundKey(size_t StoreRow) const;

  private:
    struct TPage {
        size_t StoreRow = 0; // first store row
        size_t Rows = 0;
        uint64_t Used = 0;
        std::vector<TValue> Keys; // Rows x the order's columns (sort columns, key), as read
        // Holds only its first records (the one Locate found, read alone): the rest of the
        // page is read after them when asked.
        bool Partial = false;
    };
    // A record held apart, in the store order of a table read whole.
    struct THeld {
        std::optional<std::vector<TValue>> Anchor; // stands before this key; none: at the end
        std::vector<QVariant> AnchorBound;         // the anchor exactly, to bind
        size_t StoreRow = 0;
        // Records of the database's sequence below the anchor, under the filter in force:
        // known where the record was put, kept as records leave the sequence, asked of the
        // database (in its collation) only when the filter or the order changes.
        size_t Below = 0;
        // Below holds for a record with no anchor too: sorted, it was placed among the
        // records of its value (a table read whole sorts it there).
        bool Placed = false;
    };
    struct TPin {
        size_t Position = 0; // visible index of a held record that matches the filter
        size_t StoreRow = 0;
    };

    // A key read from the database: the store's values of it, and the exact values to bind
    // while the store still holds those.
    struct TExactKey {
        std::vector<TValue> AsRead;      // the order's columns (sort columns, key), as stored
        std::vector<QVariant> Bound;     // the key exactly
        std::vector<QVariant> SortBound; // the sort columns exactly
    };

    // The sequence's order in SQL, made at each filter or sort change: every step, count and
    // search of the reader orders by it. The dataset's sort column (if any) comes first, as the
    // in-memory sort orders it (text by character code, NULL lowest, descending reversed), then
    // the key in the database's order and collation, which breaks ties as a stable sort of the
    // table read whole in key order does.
    struct TOrderSql {
        std::vector<size_t> SortColumns;    // store columns sorted by, before the key
        std::vector<std::string> SortSql;   // each as it is compared and ordered
        std::vector<bool> SortDescending;   // each one's direction
        std::vector<std::string> SortExact; // each read exactly, to bind again
        std::string List;                   // "s COLLATE BINARY DESC NULLS LAST, a, b"
        std::string ListDesc;               // the same reversed
        std::string KeyRow;                 // "a", or "(a, b)" to compare as a row
        std::string KeyMarks;               // "?", or "(?, ?)"
    };

    TDBDataSet& FOwner;
    TPagedSource FSource;
    TOrderSql FOrder;
    std::string FOrderedBy;          // the sort field FOrder was made for ("" for the key)
    bool FOrderedDescending = false; // and its direction
    std::string FReadList;     // the source's columns, then its key and sort columns read exactly
    bool FSortExact = false;   // the sort columns are read exactly too
    size_t FExactKeysRead = 0; // key columns read a second time (none when the store is exact)
    mutable std::map<size_t, bool> FNoEmptyText; // by store column, see HoldsNoEmptyText
    // By store row; rows past its end, and null entries, have none. Held by pointer so that a
    // page evicted from the store's front moves pointers, not keys.
    mutable std::vector<std::unique_ptr<TExactKey>> FExact;
    // The exact key read with store row StoreRow, or null.
    const TExactKey* ExactOf(size_t StoreRow) const {
        return StoreRow < FExact.size() ? FExact[StoreRow].get() : nullptr;
    }
    // The filter: its database part, and in memory the residual and the whole filter.
    std::string FWhere;
    std::vector<TSqlParam> FParams;
    std::shared_ptr<const TCompiledFilter> FResidual;
    std::shared_ptr<const TCompiledFilter> FWhole;
    TFilterPlacement FPlacement = fpNoFilter;
    // Residual in force: every record of the database part is in the store, rows [0, n).
    bool FResident = false;
    mutable std::vector<size_t> FResidentRows; // of them, the visible ones' store rows
    mutable size_t FResidentFirst = 0;         // the store row of the first row read
    // Paged: the database sequence's pages by number, and its count once known.
    mutable std::map<size_t, TPage> FPages;
    // The page asked for last (a grid asks for each cell of a row in turn), until the store's
    // rows move: every page that leaves FPages takes its rows out through RemoveStoreRows or
    // DropPages, which forget it.
    mutable size_t FHotNumber = 0;
    mutable TPage* FHotPage = nullptr;
    mutable std::optional<size_t> FCount;
    // Before the count is known, after Last or a Locate near the end: the pages are numbered
    // back from this estimated end (a multiple of the page size, so that the last record ends
    // the last page), the last record being FEnd - 1; every index moves when the count is
    // known. Only with nothing held apart and no filter read whole.
    mutable std::optional<size_t> FEnd;
    // Before its place is known, after a Locate that found its record in no page held (and
    // with nothing held apart, no filter read whole): the pages are numbered around that
    // record, whose index Seq is an estimate; its place, the records of the sequence before
    // it, is counted in the background (PlaceSql), and every index moves when it is known.
    struct TFound {
        size_t Seq = 0;
        std::vector<QVariant> Place; // its place in the order (BoundOrder), to bind
    };
    mutable std::optional<TFound> FFound;
    mutable long long FRenumbered = 0; // every renumbering added together
    mutable uint64_t FClock = 0;
    mutable std::vector<THeld> FHeld;           // in store order (anchors ascending)
    mutable std::vector<TPin> FPins;            // the visible ones, by Position
    mutable std::optional<size_t> FPlacedCount; // the sequence's count they were placed by
    mutable size_t FPlacings = 0; // Place() calls: a read that placed the held records anew
    // Records read for lookups into the dataset, by their key values: store rows apart.
    mutable std::map<std::vector<TValue>, size_t> FLookups;

    // The first key of a far jump's page, once found (for the next plan of the same read).
    struct TJump {
        size_t Number = 0;
        bool Backwards = false;
        size_t Offset = 0;
        std::vector<QVariant> Key; // empty: no record lies there
    };
    mutable std::optional<TJump> FJump;
    // The connections of the background statements (counts, far jumps), kept while the table
    // is read a page at a time; they outlive the statements below.
    mutable TBackgroundConnections FBackground;
    // Far jumps that the user cancelled, ending at the database in their own time.
    mutable TAbandonedStatements FCancelledJumps;

    // Counts asked once per table state and statement, here or in the background.
    mutable TRecordCounter FCounter;
    // Lives on the table's thread: the count learned from a short page is told from there.
    std::unique_ptr<QObject> FNotices = std::make_unique<QObject>();
    mutable bool FCountNoticePending = false;
    // The database's estimate of the table's rows, asked once per open.
    mutable std::optional<long long> FEstimate;
    // The least and greatest value of a key of one number, asked once per open (for where a
    // record found stands, estimated); both 0 when the table has none.
    mutable std::optional<std::pair<double, double>> FKeySpan;
    // The store row that Lookup read last (taken out at the next one), or PagedNoRecord.
    mutable size_t FLookedUp = PagedNoRecord;

    // The condition of the database sequence (filter, pinned records left out) and its values.
    std::string Condition(std::vector<QVariant>& Params) const;
    // Where (a filter's condition, or empty) and the source's KeysPresent, as one condition.
    std::string WithKeysPresent(const std::string& Where) const;
    // "column = ?" for Locate of a value that is not text, true where the record read from
    // the row holds Key (as the records read dates and numbers); its values added to Params.
    std::string AsReadEquals(size_t Column, const TValue& Key, std::vector<QVariant>& Params) const;
    // The statement that counts the database sequence, its values added to Params.
    std::string CountSql(std::vector<QVariant>& Params) const;
    // Records that Sql's rows would give once the residual filter Rest tested them, read a
    // few at a time into a store of their own (never every row at once).
    size_t CountTested(const std::string& Sql, const std::vector<QVariant>& Params,
                       const TCompiledFilter& Rest) const;
    size_t DatabaseCount() const;
    // Sql run on Db with Params bound to its marks, read forward only; refused as Action
    // ("Cannot read", "Cannot count the records of") with the database's words. With OneRow
    // the first row is current, and a result without one is refused too.
    QSqlQuery RunStatement(const QSqlDatabase& Db, const std::string& Sql,
                           const std::vector<QVariant>& Params, const char* Action,
                           bool OneRow = false) const;
    // The sequence's records as far as known without counting them: its count when kept,
    // else the database's estimate of the table (unfiltered; asked once per open when
    // Asking, else only if known), never less than the pages numbered reach.
    size_t RoughCount(bool Asking) const;
    // EstimatedCount, the background count started only when StartCounting.
    TCountEstimate Estimate(bool StartCounting) const;
    // A page told the count (it came back short): the dataset's links hear it, soon.
    void CountLearned() const;
    // Numbers the sequence from an estimated end (no pages held then); nothing when the
    // count is known.
    void NumberFromEnd() const;
    // Numbers the sequence around the record just read into store row Row (its place
    // Place): it alone is held, at an estimated index, on a partial page. Its index.
    size_t NumberFromFound(size_t Row, const std::vector<QVariant>& Place) const;
    // Where the found record of store row Row would stand, estimated: by its key between
    // the key's least and greatest values where the key is one number and nothing filters
    // or sorts, else the middle of the estimated count. Asking: the estimate and the key's
    // span are asked of the database where not known yet (else only what is known counts).
    size_t GuessedPlace(size_t Row, bool Asking) const;
    // The guess of the found record's place again, with the database asked what it needs:
    // every index moves by whole pages to it (right after a Locate, from the event loop).
    void GuessAgain() const;
    // The statement counting the records before the found record, its values in Params.
    std::string PlaceSql(std::vector<QVariant>& Params) const;
    // Starts counting the found record's place in the background (from the event loop).
    void CountPlaceInBackground() const;
    // The found record's place is Place: every index moves to be counted from the start.
    void PlaceFound(size_t Place) const;
    // Numbered around the found record, the end was read at index End: numbered from the
    // end from now on (the end rounded up to a whole page).
    void EndFoundAt(size_t End) const;
    // Reads the rest of partial page Number after its records; false when the page had to
    // be given up (the numbering changed: ask again).
    bool CompletePage(size_t Number) const;
    // Every index moves by By (the pages held move with it, or are read again around the
    // cursor's record); the count is Count from now on (none: not known).
    void Shift(long long By, std::optional<size_t> Count) const;
    // Where store row Row's record stands in the pages held, found by its order's values as
    // read (the same record reads the same): its sequence index, or nothing.
    std::optional<size_t> HeldIndexOf(size_t Row) const;
    // The sequence's count is Count: the pages numbered from the end take their places, the
    // dataset hears that every index moved (now, and by a queued count notice).
    void Renumber(size_t Count) const;
    // Counts the sequence (the background count if on its way) and renumbers by it.
    void RenumberByCount() const;
    // Reads the page that holds sequence index Seq around the record whose place in the
    // order is Place (BoundOrder), by keyset on both sides of it; false (nothing kept) when
    // the records do not fill it as numbered.
    // Kept: the record's own values and exact key as read, put at its place (so that a
    // record others deleted stays shown as read) instead of being read again.
    struct TKeptRow {
        std::vector<TValue> Values;
        std::vector<bool> EmptyText; // read as the empty text, not NULL
        std::optional<TExactKey> Exact;
    };
    bool ReadPageAround(size_t Seq, const std::vector<QVariant>& Place,
                        const TKeptRow* Kept = nullptr) const;
    // The condition that a record's store columns Columns match Keys as Locate compares them
    // (Match, its values added to Params); false when this database cannot compare them so.
    bool LocateCondition(const std::vector<int>& Columns, const std::vector<TValue>& Keys,
                         bool Caseless, bool Partial, std::string& Match,
                         std::vector<QVariant>& Params) const;
    // Reads the first record of the sequence that Match selects into the store: its row, or
    // PagedNoRecord when none.
    size_t ReadFirstMatch(const std::string& Match, const std::vector<QVariant>& MatchParams) const;
    // Records of the sequence past Place (after it, or before it), counted up to Limit
    // (PagedNoRecord: all).
    size_t CountUpTo(bool After, const std::vector<QVariant>& Place, size_t Limit) const;
    // Visible index -> the pin at it, or the database sequence's index.
    const TPin* PinAt(size_t Index) const;
    size_t SequenceIndex(size_t Index) const;
    // The page of the database sequence, read in when needed (null past the end).
    const TPage* Page(size_t Number) const;
    void ReadPage(size_t Number) const;
    // The exact key of the sequence's record at Offset (Backwards: from its end) under Where
    // and Params, for page Number: found by the database's walk on a connection of its own
    // while the user sees a progress window and can cancel (EOperationCancelled, nothing
    // changed). Null when only found now (events ran meanwhile: plan the read again).
    const std::vector<QVariant>* JumpKey(size_t Number, bool Backwards, size_t Offset,
                                         const std::string& Where,
                                         const std::vector<QVariant>& Params) const;
    // Runs a SELECT of the source's columns and appends its rows to the store. Again: the
    // text runs again and again (the next pages), kept prepared by the engine.
    size_t LoadInto(const std::string& Sql, const std::vector<QVariant>& Params,
                    bool Again = false) const;
    void Evict() const;
    // Forgets the pages from Number on (their rows leave the store).
    void DropPagesFrom(size_t Number) const;
    void RemoveStoreRows(size_t First, size_t Count) const;
    void DropPages() const;
    void ReadResident();
    std::vector<TValue> KeyOf(size_t StoreRow) const;
    // Store row StoreRow's values of the order's columns: sort columns, then key.
    std::vector<TValue> OrderOf(size_t StoreRow) const;
    void AppendOrderOf(size_t StoreRow, std::vector<TValue>& To) const; // the same, appended
    // How a key column's value read exactly may equal what the store binds for it.
    enum TStoredKey { skNever, skInteger, skText };
    TStoredKey StoredKeyOf(size_t Column) const;
    // Whether Exact, read for store column Column of StoreRow, is what its store value binds
    // as (then the row needs no exact key of its own).
    bool StoredExactly(size_t StoreRow, size_t Column, TStoredKey How, const QVariant& Exact) const;
    // The values that bind store row StoreRow's place in the order: the sort columns and the
    // key, exact as read where the store still holds them.
    std::vector<QVariant> BoundOrder(size_t StoreRow) const;
    // Makes FOrder and FReadList for the dataset's sort (the filter and sort change).
    void SetOrder();
    // Whether a change of Filtered or the filter options leaves the sequence as it is: no filter
    // in force before nor now, the same sort, nothing held apart, not numbered from the end.
    bool SameSequence() const;
    // Whether store column Column (named Name) is known to hold no empty text, which then
    // needs no turning into blank and the column's index serves the order (asked of the
    // database once, where an index makes it cheap, until Refresh).
    bool HoldsNoEmptyText(size_t Column, const std::string& Name) const;
    // The condition that a record stands past Bound in the order: after it (After) or before
    // it. Bound holds the sort columns' values, then the key's; without the key's, a record
    // whose sort values equal Bound's counts as past (it stands on that side of the last of
    // them).
    // OrEqual: the record at Bound counts as past too.
    std::string Past(bool After, const std::vector<QVariant>& Bound, std::vector<QVariant>& Params,
                     bool OrEqual = false) const;
    // Each anchored held record's rank (by store row) in the key order of the anchors, in the
    // key's collation, asked of the database in one statement; empty for fewer than two.
    std::map<size_t, size_t> AnchorRanks() const;
    // Whether held record A stands before B among held records at the same place, sorted.
    bool SortsBefore(const THeld& A, const THeld& B) const;
    std::vector<QVariant> Parameters(const std::vector<TValue>& Key) const;
    QVariant Parameter(size_t Column, const TValue& Value) const;
    bool MatchesWhole(size_t StoreRow) const;
    size_t CopyRow(size_t StoreRow); // a new store row holding the values of StoreRow
    // Each anchored held record's Below under the filter in force, in one statement.
    void CountBelowAnchors();
    // The visible places of the held records, for the filter in force (no statement but the
    // count, once known).
    void Place() const;
    // Holds a record apart before Anchor (Below records of the sequence before it), after the
    // held records that stand at the same place.
    void Hold(std::optional<std::vector<TValue>> Anchor, std::vector<QVariant> AnchorBound,
              size_t Below, size_t StoreRow);
    // The record at sequence index Seq leaves the database's sequence (posted or deleted).
    void LeaveSequence(size_t Seq);
    const THeld* HeldAt(size_t Index, size_t* Where = nullptr) const;
};
